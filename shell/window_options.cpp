/*
 * Clamps each dimension of the window options so a minimum never exceeds a set maximum and the
 * size lies between them; a maximum of 0 sets no limit.
 */
#include "shell/window_options.h"

#include <algorithm>

namespace shell {
namespace {

void normalise(int& size, int& min, int max)
{
    if (max > 0 && min > max) min = max;
    size = std::max(size, min);
    if (max > 0) size = std::min(size, max);
}

}  // namespace

void normaliseSizes(WindowOptions& options)
{
    normalise(options.width, options.minWidth, options.maxWidth);
    normalise(options.height, options.minHeight, options.maxHeight);
}

}  // namespace shell
