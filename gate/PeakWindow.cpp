#include "gate/PeakWindow.h"

#include <algorithm>
#include <cmath>

namespace gate
{
void PeakWindow::prepare (double sampleRate)
{
    // Dividing keeps whole-number rates exact: 48 kHz gives 240, not 241.
    length = std::max (1, (int) std::ceil (sampleRate / 200.0));
    capacity = length + 1;
    values.assign ((size_t) capacity, 0.0f);
    times.assign ((size_t) capacity, 0);
    reset();
}
} // namespace gate
