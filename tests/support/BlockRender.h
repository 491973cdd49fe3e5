#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace talvora::test
{
/** Renders `blocks` 64-sample blocks from anything with render (float*) (or
    from a callable taking float*) and returns them as one signal. */
template <typename RenderBlock>
std::vector<float> renderBlocks (int blocks, RenderBlock&& renderBlock)
{
    std::vector<float> out;
    out.reserve ((std::size_t) blocks * 64);
    std::array<float, 64> block {};

    for (int b = 0; b < blocks; ++b)
    {
        renderBlock (block.data());
        out.insert (out.end(), block.begin(), block.end());
    }
    return out;
}

template <typename Generator>
std::vector<float> renderGenerator (Generator& generator, int blocks)
{
    return renderBlocks (blocks, [&] (float* block) { generator.render (block); });
}
}
