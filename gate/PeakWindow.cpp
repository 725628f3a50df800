#include "gate/PeakWindow.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace gate
{
void PeakWindow::prepare (double sampleRate)
{
    // Dividing keeps whole-number rates exact: 48 kHz gives 240, not 241.
    length = std::max (1, (int) std::ceil (sampleRate / 200.0));
    const auto capacity = (int) juce::nextPowerOfTwo (length + 1);
    mask = capacity - 1;
    values.assign ((size_t) capacity, 0.0f);
    times.assign ((size_t) capacity, 0);
    reset();
}
} // namespace gate
