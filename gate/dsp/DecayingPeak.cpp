#include "gate/dsp/DecayingPeak.h"

#include <memory>
#include <mutex>
#include <vector>

namespace gate
{
const DecayingPeak::Powers DecayingPeak::unprepared {};

void DecayingPeak::prepare (float decayCoefficient)
{
    coefficient = decayCoefficient;
    table = &powersFor (decayCoefficient);
    value = 0.0f;
}

const DecayingPeak::Powers& DecayingPeak::powersFor (float decayCoefficient)
{
    // A handful of coefficients per sample rate, so the tables are kept for the process's life
    // and a reference to one never dangles.
    static std::mutex lock;
    static std::vector<std::unique_ptr<Powers>> tables;

    const std::scoped_lock scope (lock);
    for (const auto& made : tables)
        if (made->coefficient == decayCoefficient)
            return *made;

    auto made = std::make_unique<Powers>();
    made->coefficient = decayCoefficient;
    made->powers[0] = made->growth[0] = 1.0f;
    for (size_t m = 1; m < made->powers.size(); ++m)
    {
        made->powers[m] = made->powers[m - 1] * decayCoefficient;
        made->growth[m] = made->growth[m - 1] / decayCoefficient;
    }
    tables.push_back (std::move (made));
    return *tables.back();
}
} // namespace gate
