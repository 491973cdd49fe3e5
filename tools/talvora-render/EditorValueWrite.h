#pragma once

namespace talvora
{
class MEngine;

/** Sets an engine value (id 1..108, in the id's own units) the way the
    editor's controls do: wrapped in a host gesture and reported to the host,
    then followed by the re-render the editor asks for after it (a control of
    a cloud-shaping value re-renders every key when it is let go; an edit no
    control covers sends the re-render request). The Env-2 stage values go to
    the stage selected by "Env-2 Stage", as on the editor's panel. Message thread. */
void writeEditorValue (MEngine& engine, int id, float value);
}
