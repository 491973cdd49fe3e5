// Fuzz target of model files: any bytes as a "*.txt" model, loaded through the
// model table as the engine loads the model folders. A model that loads has
// 32 finite times, and its own text form loads again to the same text.

#include "engine/persistence/ModelTable.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    using namespace talvora;
    using fuzz::require;

    ModelTable table;
    const int index = table.loadModel (fuzz::writeInput ("model.txt", data, size));
    if (index < 0)
        return 0;

    const auto& times = table.getTimes (index);
    for (float t : times)
        require (std::isfinite (t));

    const auto text = ModelFile::format (times);
    const auto again = ModelFile::parse (text);
    require (again.has_value() && ModelFile::format (*again) == text);
    return 0;
}
