// vst2-pin-probe: loads a VST2 plug-in library the way a host does and asks
// for the properties of its output pins (effGetOutputProperties). It prints
// one line per pin, "pin<TAB>index<TAB>flags<TAB>label", and exits with 0
// only when the outputs form active stereo pairs placed by speaker, as hosts
// that pair outputs by these flags expect.

#include <pluginterfaces/fst/aeffectx.h>

#include <dlfcn.h>
#include <cstdio>
#include <cstring>

namespace
{
// The pin flags as hosts read them (the fst headers leave them at 0).
constexpr int pinIsActive = 1 << 0;
constexpr int pinIsStereo = 1 << 1;
constexpr int pinUseSpeaker = 1 << 2;

t_fstPtrInt hostCallback (AEffect*, int opcode, int, t_fstPtrInt, void*, float)
{
    return opcode == audioMasterVersion ? kVstVersion : 0;
}
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: vst2-pin-probe LIBRARY.so\n");
        return 2;
    }

    void* library = dlopen (argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        std::fprintf (stderr, "vst2-pin-probe: %s\n", dlerror());
        return 1;
    }

    using EntryPoint = AEffect* (*) (audioMasterCallback);
    auto entry = reinterpret_cast<EntryPoint> (dlsym (library, "VSTPluginMain"));
    if (entry == nullptr)
        entry = reinterpret_cast<EntryPoint> (dlsym (library, "main"));
    AEffect* effect = entry != nullptr ? entry (hostCallback) : nullptr;
    if (effect == nullptr)
    {
        std::fprintf (stderr, "vst2-pin-probe: the library made no plug-in\n");
        return 1;
    }

    effect->dispatcher (effect, effOpen, 0, 0, nullptr, 0.0f);

    bool paired = effect->numOutputs > 0 && effect->numOutputs % 2 == 0;
    for (int pin = 0; pin < effect->numOutputs; ++pin)
    {
        VstPinProperties properties;
        std::memset (&properties, 0, sizeof (properties));
        const auto answered = effect->dispatcher (effect, effGetOutputProperties, pin, 0, &properties, 0.0f);
        std::printf ("pin\t%d\t%d\t%s\n", pin, properties.flags, properties.label);

        // Every pin active and placed by speaker; the first of each pair stereo.
        const int expected = pinIsActive | pinUseSpeaker | (pin % 2 == 0 ? pinIsStereo : 0);
        paired = paired && answered == 1 && (properties.flags & (pinIsActive | pinUseSpeaker | pinIsStereo)) == expected;
    }

    effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
    if (! paired)
        std::fprintf (stderr, "vst2-pin-probe: the outputs are not active stereo pairs\n");
    return paired ? 0 : 1;
}
