/*
 * Runs one instance's AAX editor inside an X11 window made here and prints a line per step for a
 * caller to check. Host objects come from a HostEnvironment: the controller answers the sample
 * rate and the automation delegate, and the view container hands out the window. Order matters:
 * the effect is initialized before the GUI, and the GUI is attached before its size is read. The
 * window is then mapped and captured, and the GUI is detached, attached again and released while
 * attached, so both ways of taking the editor down are checked. The result is ok ANDed with
 * printCalls.
 */
#include "EditorSession.h"

#include "BareDisplay.h"
#include "GuiHostUnknown.h"
#include "aax/host/EffectInterfaces.h"
#include "aax/host/ProcessContext.h"

#include <juce_graphics/juce_graphics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdio>
#include <unistd.h>

namespace aaxhost
{
namespace
{
// Number of direct children of window, or -1 when XQueryTree fails; the child list is freed at
// once because only its count is used.
int childWindows (Display* display, Window window)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return -1;
    if (children != nullptr)
        XFree (children);
    return int (count);
}

/** What the window shows; an empty image when it cannot be read. */
juce::Image capture (Display* display, Window window, int width, int height)
{
    // Reads the pixels from the server and takes red from bits 16 to 23, green from 8 to 15 and
    // blue from 0 to 7 of each one.
    XImage* shot = XGetImage (display, window, 0, 0, unsigned (width), unsigned (height), AllPlanes, ZPixmap);
    if (shot == nullptr)
        return {};
    juce::Image image (juce::Image::RGB, width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const unsigned long pixel = XGetPixel (shot, x, y);
            image.setPixelAt (x, y, juce::Colour (juce::uint8 ((pixel >> 16) & 0xff), juce::uint8 ((pixel >> 8) & 0xff),
                                                  juce::uint8 (pixel & 0xff)));
        }
    XDestroyImage (shot);
    return image;
}

// Exact pixel match; an invalid image never matches, so comparing the first capture with the empty
// starting shot counts as a disagreement.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Checks every third pixel in each direction against the top-left one; a single colour means the
// editor has not painted yet.
bool isPlain (const juce::Image& image)
{
    const auto first = image.getPixelAt (0, 0);
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            if (image.getPixelAt (x, y) != first)
                return false;
    return true;
}
}

bool runEditorSession (const RegisteredProcedures& procedures, double sampleRate, const std::string& screenshotFile)
{
    // Without a GUI procedure or a prepared display nothing else can run, so the session fails
    // with one line of output.
    if (procedures.createGui == nullptr || ! talvora::prepareBareXDisplay())
    {
        std::printf ("gui: no GUI procedure or no display\n");
        return false;
    }
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    // The host's own window, sized to the view once the editor is on it.
    const Window window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 100, 100, 0, 0, 0);
    // XSync makes the window exist on the server before its id can be handed to the editor.
    XSync (display, False);

    bool ok = true;
    HostEnvironment environment;
    {
        auto& controller = environment.make<Controller>();
        auto& delegate = environment.make<AutomationDelegate>();
        auto& container = environment.make<ViewContainer>();
        // Queries on the controller for the automation delegate interface are forwarded to the
        // delegate through RecordingState::query.
        controller.alsoAnswer (acf::IID_AutomationDelegateV1, delegate);
        // The controller's slot 4 writes the session's sample rate through the pointer in its
        // first argument and returns 0.
        controller.answer (4, [sampleRate] (const std::vector<Argument>& arguments) -> int64_t
        {
            *static_cast<float*> (const_cast<void*> (arguments[0].pointer)) = float (sampleRate);
            return 0;
        });
        // The view container's slot 4 returns the X window id as an integer.
        container.answer (4, [window] (const std::vector<Argument>&) -> int64_t { return int64_t (window); });

        // The registered procedures are stored as untyped pointers and are cast back to their
        // factory signatures before each is called once.
        auto* effect = reinterpret_cast<AAX_CCreateEffectParametersProc> (const_cast<void*> (procedures.createEffect))();
        auto* gui = reinterpret_cast<AAX_CCreateEffectGUIProc> (const_cast<void*> (procedures.createGui))();
        if (effect == nullptr || gui == nullptr)
            return false;
        // These references are given back by the Release calls near the end; the GUI's is released
        // while it is still attached.
        effect->AddRef();
        gui->AddRef();
        // Forwards effect-parameter queries to effect and all others to the controller; it stays
        // on the stack for as long as the GUI is used in this block.
        GuiHostUnknown host;
        host.controller = controller.unknown();
        host.effect = effect;
        ok = effect->Initialize (controller.unknown()) == 0 && gui->Initialize (&host) == 0;
        std::printf ("gui initialize: %s\n", ok ? "ok" : "failed");

        const auto attached = gui->SetViewContainer (container.unknown());
        AAX_Point size { 0.0f, 0.0f };
        const auto sized = gui->GetViewSize (&size);
        std::printf ("gui attach: %d\ngui view size: %d %d x %d\n", int (attached), int (sized), int (size.horz), int (size.vert));
        // A size of zero or less would leave nothing to resize or capture, so it also fails the
        // session.
        ok = ok && attached == 0 && sized == 0 && size.horz > 0 && size.vert > 0;

        if (ok)
        {
            XResizeWindow (display, window, unsigned (size.horz), unsigned (size.vert));
            XMapWindow (display, window);
            XSync (display, False);
            std::printf ("gui children attached: %d\n", childWindows (display, window));

            // The editor paints on its own thread, part by part: read the
            // window until it shows more than one colour and five reads in a
            // row agree (bounded, for an editor that never settles).
            juce::Image shot;
            int agreeing = 0;
            for (int attempt = 0; attempt < 1000 && agreeing < 5; ++attempt)
            {
                // 20 ms between reads and at most 1000 reads limit the wait to about 20 seconds of
                // sleep.
                usleep (20000);
                auto next = capture (display, window, int (size.horz), int (size.vert));
                // agreeing counts consecutive painted captures that are identical to the previous
                // one; a plain, unreadable or changed capture resets it to 0.
                agreeing = next.isValid() && ! isPlain (next) && sameImage (next, shot) ? agreeing + 1 : 0;
                shot = next;
            }
            // Running out of reads before five agreements discards the last capture, so the step
            // prints "no".
            shot = agreeing >= 5 ? shot : juce::Image();
            ok = ok && shot.isValid();
            std::printf ("gui painted: %s\n", shot.isValid() ? "yes" : "no");
            if (shot.isValid() && ! screenshotFile.empty())
            {
                juce::File file (screenshotFile);
                // Deleted first because FileOutputStream appends to an existing file, which would
                // keep the old bytes ahead of the new PNG.
                file.deleteFile();
                juce::FileOutputStream out (file);
                juce::PNGImageFormat png;
                ok = out.openedOk() && png.writeImageToStream (shot, out) && ok;
            }
        }

        std::printf ("gui detach: %d\n", int (gui->SetViewContainer (nullptr)));
        XSync (display, False);
        // After detach, the editor must have left no child windows in the host window.
        const int afterDetach = childWindows (display, window);
        std::printf ("gui children after detach: %d\n", afterDetach);
        ok = ok && afterDetach == 0;

        // Attached again, the GUI object is released without detaching.
        std::printf ("gui attach again: %d\n", int (gui->SetViewContainer (container.unknown())));
        XSync (display, False);
        std::printf ("gui children attached again: %d\n", childWindows (display, window));
        // Releasing while attached must still remove the editor's child windows, which is checked
        // by counting them again.
        std::printf ("gui release while attached: %u\n", unsigned (gui->Release()));
        XSync (display, False);
        const int afterRelease = childWindows (display, window);
        std::printf ("gui children after release: %d\n", afterRelease);
        ok = ok && afterRelease == 0;

        // The effect is taken down last, after the GUI that used it is gone.
        std::printf ("gui effect uninitialize: %d\n", int (effect->Uninitialize()));
        std::printf ("gui effect release: %u\n", unsigned (effect->Release()));
    }

    XDestroyWindow (display, window);
    XCloseDisplay (display);

    // printCalls comes first in the expression, so the recorded calls are printed even when ok is
    // false.
    return printCalls (environment, "gui") && ok;
}
}
