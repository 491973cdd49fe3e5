// The model editor: where its parts sit, what a cell edit stores in the
// current model, the model box and its file actions through scripted dialogs,
// the random walk, the arrival-time plot's lines, and the EDIT switch and
// close button that show and hide it.

#include "engine/persistence/ContentFolders.h"
#include "engine/persistence/ModelFile.h"
#include "engine/parameters/ParameterId.h"
#include "platform/DialogService.h"
#include "support/Pixels.h"
#include "support/Placement.h"
#include "support/ProgramRun.h"
#include "support/SectionFixture.h"
#include "support/TestWindow.h"
#include "tests/support/TempFolder.h"
#include "ui/editor/panels/GlissaroTalvoraComponent.h"
#include "ui/editor/modeleditor/OverlayComponent.h"
#include "ui/widgets/MPopupMenu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace talvora::gui
{
namespace
{
namespace P = ParameterId;

/** Four lines of eight values from first upwards in steps of one: a model file the table accepts. */
juce::String modelText (int first)
{
    juce::String text;
    for (int row = 0; row < 4; ++row)
    {
        juce::StringArray values;
        for (int i = 0; i < 8; ++i)
            values.add (juce::String (first + row * 8 + i));
        text << values.joinIntoString (", ") << "\n";
    }
    return text;
}

struct ModelEditorFixture : SectionFixture
{
    // Scripted dialogs: each dialog the code asks for is logged in shown, and its answer comes
    // from the scripted files and answers.
    std::shared_ptr<ScriptedDialogService> dialogs = std::make_shared<ScriptedDialogService>();
    test::TempFolder temp;
    /** Files and folders a test made in the model folders, removed afterwards. */
    juce::Array<juce::File> made;

    ModelEditorFixture()
    {
        DialogService::set (dialogs);
        // Each test starts its open dialogs in its own temporary folder.
        ContentFolders::lastOpenFolder = temp.folder;
    }

    // The editor is destroyed and its pending messages run before the files it may still refer to
    // are deleted and the dialog service is cleared.
    ~ModelEditorFixture() override
    {
        editor.reset();
        pumpPending();
        for (auto& file : made)
            file.deleteRecursively();
        DialogService::set (nullptr);
    }

    // Shows the model editor when it does not exist yet or is hidden, then returns it.
    OverlayComponent& overlay()
    {
        if (area().modelEditor == nullptr || ! area().modelEditor->isVisible())
            area().showModelEditor (true);
        return *area().modelEditor;
    }

    // The current model's index, read from the talvType parameter of the first value slot.
    int current() { return (int) engine.getValue (P::talvType, 0); }
    const ModelTable::Times& times() { return engine.models.getTimes (current()); }

    // Registers the path for removal even if the test never creates it, so a file written by the
    // code under test is cleaned up too.
    juce::File userModel (const juce::String& relativePath)
    {
        auto file = MEngine::getUserModelsFolder().getChildFile (relativePath);
        made.add (file);
        return file;
    }

    /** Picks an entry of the model box as a user does, after a refresh. */
    void choose (int id)
    {
        // The refresh rebuilds the box entries first, and the dialog log is cleared so shown holds
        // only the dialogs of this pick. The pending pump lets an asynchronous reaction to the
        // selection run.
        auto& o = overlay();
        o.update();
        dialogs->shown.clear();
        o.modelBox->setSelectedId (id);
        pumpPending();
    }

    juce::StringArray shownKinds() const
    {
        juce::StringArray kinds;
        for (auto& shown : dialogs->shown)
            kinds.add (shown.kind + " " + shown.title);
        return kinds;
    }

    // The window hosts the editor, so a point in the target's coordinates is converted to the
    // editor's before clicking.
    void clickAt (TestWindow& window, juce::Component& target, juce::Point<int> point)
    {
        window.click (editor->getLocalPoint (&target, point));
    }
};
}

// Checks the bounds, names and set-up of the editor's parts, and the colours it paints.
TEST_F (ModelEditorFixture, PartsSitAtTheirPlacesWithTheirSetUp)
{
    auto& o = overlay();
    EXPECT_EQ (o.getBounds(), juce::Rectangle<int> (0, 0, 980, 411));
    // Each cell is 102 by 22 on a 112-pixel column pitch: cell 7 starts at 10 + 7 × 112 = 793.
    expectPlaces ({
        { "close", o.closeButton.get(), { 10, 10, 20, 20 } },
        { "model box", o.modelBox.get(), { 440, 25, 100, 20 } },
        { "randomize", o.randomizeButton.get(), { 608, 25, 150, 20 } },
        { "cells", o.delayEdit.get(), { 38, 64, 905, 140 } },
        { "plot frame", o.delayResponse.get(), { 38, 224, 905, 140 } },
        { "plot", &o.delayResponse->display, { 0, 0, 905, 140 } },
        // Rows at 10, 42.5, 75 and 107.5; halves go to the even neighbour.
        { "cell 0", o.delayEdit->cells[0].get(), { 10, 10, 102, 22 } },
        { "cell 1", o.delayEdit->cells[1].get(), { 122, 10, 102, 22 } },
        { "cell 7", o.delayEdit->cells[7].get(), { 793, 10, 102, 22 } },
        { "cell 8", o.delayEdit->cells[8].get(), { 10, 42, 102, 22 } },
        { "cell 16", o.delayEdit->cells[16].get(), { 10, 75, 102, 22 } },
        { "cell 24", o.delayEdit->cells[24].get(), { 10, 108, 102, 22 } },
        { "cell 31", o.delayEdit->cells[31].get(), { 793, 108, 102, 22 } },
    });
    EXPECT_EQ (o.modelBox->getName(), "new component");
    EXPECT_EQ (o.delayResponse->display.getName(), "response display");
    EXPECT_EQ (o.randomizeButton->getButtonText(), "randomize");
    EXPECT_FALSE (o.randomizeButton->getClickingTogglesState());
    for (auto& cell : o.delayEdit->cells)
    {
        EXPECT_TRUE (cell->isEditableOnSingleClick());
        EXPECT_FALSE (cell->isEditableOnDoubleClick());
        EXPECT_EQ (cell->getJustificationType(), juce::Justification::centred);
    }

    // The grey veil, the darkened cell area with its white cells, and the plot frame.
    const auto image = paintComponent (o);
    // The background away from the cells must show the veil colour; inside the cell area it is
    // darkened by a translucent black layer.
    const juce::Colour veil (0xe3d1d1d1);
    EXPECT_TRUE (pixelIs (image, 5, 50, veil));
    EXPECT_TRUE (pixelIs (image, 43, 69, veil.overlaidWith (juce::Colour (0x77000000))));
    EXPECT_TRUE (pixelIs (image, 38 + 60, 64 + 12, juce::Colours::white.overlaidWith (juce::Colour (0xab6b6b6b)), 255)
                 && pixelIs (image, 38 + 15, 64 + 20, juce::Colours::white));
    saveSnapshot (image, "model-editor");
}

// Checks what the model box lists and that choosing a model switches the current one.
TEST_F (ModelEditorFixture, ModelBoxListsFileActionsThenModelsAndSwitchesTheModel)
{
    // Model 1 is the second built-in, "fast-paced", which is why the box ticks that entry and
    // selects id 5.
    setValues ({ { P::talvType, 1.0f }, { P::talvDensity, 32.0f } });
    auto& o = overlay();
    TestWindow window (*editor);
    o.modelBox->showPopup();
    const auto rows = openMenuRows();
    // Only the first seven rows are compared: the file actions, two separators and the two
    // built-in models, the current one marked "[x]".
    EXPECT_EQ (juce::StringArray (rows.begin(), juce::jmin (7, rows.size())).joinIntoString ("|"),
               "Open ...|-|Save|Save As ...|-|steady|fast-paced [x]");
    MPopupMenu::dismissAllActiveMenus();
    pumpPending();
    // Three file actions plus one entry per model; separators are not counted. Index 4, the second
    // model, carries id 5.
    EXPECT_EQ (o.modelBox->getNumItems(), 3 + engine.getNumModels());
    EXPECT_EQ (o.modelBox->getItemForIndex (4)->itemId, 5);
    EXPECT_EQ (o.modelBox->getSelectedId(), 5);
    EXPECT_EQ (o.delayEdit->cells[0]->getText(), "45.739");

    EngineCallRecorder recorder (engine);
    // The engine write the recorder logs is the one expected for switching the model.
    choose (OverlayComponent::firstModelId);
    EXPECT_EQ (writes (recorder), "95=0.000");
    EXPECT_EQ (current(), 0);
    EXPECT_EQ (o.delayEdit->cells[0]->getText(), "1324.61");
    EXPECT_EQ (o.delayEdit->cells[31]->getText(), "661.911");
    // At density 32 the plot holds all 5832 arrival times, and the first one equals the model's
    // first time.
    ASSERT_EQ (o.delayResponse->display.arrivalTimes.size(), 5832);
    EXPECT_EQ (o.delayResponse->display.arrivalTimes[0], times()[0]);
}

// Checks what a committed cell stores and shows, and that each commit re-renders.
TEST_F (ModelEditorFixture, CommittedCellsStoreALimitedNumberAndRerenderEveryCloud)
{
    setValues ({ { P::talvType, 0.0f }, { P::talvDensity, 32.0f } });
    auto& cells = overlay().delayEdit->cells;
    struct Case { const char* typed; float stored; const char* shown; };
    // The stored value is limited to 0 to 10000: negatives, non-numbers, infinities and overflow
    // all become 0, and 12000 becomes 10000. Parsing stops at the first character that cannot
    // continue the number, so "12ms" gives 12. The shown text is rounded while the stored value
    // keeps full precision: 1234.5678 shows as "1234.57".
    const Case cases[] = {
        { "250", 250.0f, "250" },
        { "12ms", 12.0f, "12" },
        { " 7.5", 7.5f, "7.5" },
        { "1e3", 1000.0f, "1000" },
        { "3,5", 3.0f, "3" },               // a comma ends the number, whatever the locale
        { "1234.5678", 1234.5678f, "1234.57" },
        { "abc", 0.0f, "0" },
        { "", 0.0f, "0" },
        { "-40", 0.0f, "0" },
        { "-0", 0.0f, "0" },
        { "12000", 10000.0f, "10000" },
        { "nan", 0.0f, "0" },
        { "inf", 0.0f, "0" },
        { "1e999", 0.0f, "0" },
    };
    EngineCallRecorder recorder (engine);
    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        const auto& c = cases[i];
        recorder.clear();
        // Each case commits into its own cell, so case i is read back from time i of the current
        // model.
        cells[(size_t) i]->setText (c.typed, juce::sendNotificationSync);
        EXPECT_EQ (times()[(size_t) i], c.stored) << c.typed;
        EXPECT_EQ (cells[(size_t) i]->getText(), c.shown) << c.typed;
        // Every commit, even one that stores 0 over 0, makes the one engine write expected for a
        // re-render.
        EXPECT_EQ (writes (recorder), "99=0.000") << c.typed;
    }
    // Cell 0 was committed as 250, and the plot's first arrival follows it.
    EXPECT_EQ (overlay().delayResponse->display.arrivalTimes[0], 250.0f) << "the plot follows";
}

// Checks that a refresh leaves an open cell editor and the model alone until the edit is
// committed.
TEST_F (ModelEditorFixture, ACellBeingEditedKeepsItsTextThroughRefreshesUntilCommitted)
{
    setValues ({ { P::talvType, 0.0f } });
    auto& o = overlay();
    auto& cell = *o.delayEdit->cells[3];
    cell.showEditor();
    ASSERT_NE (cell.getCurrentTextEditor(), nullptr);
    cell.getCurrentTextEditor()->setText ("42", false);
    // update refreshes every cell, but the open editor keeps the typed "42", and the model keeps
    // the steady value until the edit is committed.
    o.update();
    ASSERT_TRUE (cell.isBeingEdited());
    EXPECT_EQ (cell.getCurrentTextEditor()->getText(), "42");
    EXPECT_EQ (times()[3], ModelTable::getSteadyTimes()[3]);

    // hideEditor (false) commits the typed text, so time 3 becomes 42.
    cell.hideEditor (false);
    EXPECT_EQ (times()[3], 42.0f);
    EXPECT_EQ (cell.getText(), "42");
}

// Checks the random walk's range, its step size and the cells it refreshes.
TEST_F (ModelEditorFixture, RandomizeMovesEveryTimeLessThanFiveMillisecondsWithinRange)
{
    setValues ({ { P::talvType, 0.0f } });
    auto& o = overlay();
    // The times are set to 0, 10000, 2 and 9998 in turn, both limits and just inside them, so a
    // step of up to 5 in either direction must be held in range.
    for (int i = 0; i < ModelTable::numTimes; ++i)
        engine.models.setTime (current(), i, i % 4 == 0 ? 0.0f : i % 4 == 1 ? 10000.0f : i % 4 == 2 ? 2.0f : 9998.0f);
    const auto before = times();
    o.update();
    TestWindow window (*editor);
    // The overlay fades in; the click waits until it is fully opaque.
    ASSERT_TRUE (pumpUntil ([&] { return o.getAlpha() == 1.0f; }));
    EngineCallRecorder recorder (engine);

    clickAt (window, *o.randomizeButton, { 30, 10 });
    EXPECT_EQ (writes (recorder), "99=0.000");
    EXPECT_FALSE (o.randomizeButton->getToggleState()) << "a push button";
    int moved = 0;
    for (int i = 0; i < ModelTable::numTimes; ++i)
    {
        const float t = times()[(size_t) i];
        EXPECT_GE (t, 0.0f) << i;
        EXPECT_LE (t, 10000.0f) << i;
        // Every time moves by at most 5 and stays within 0 to 10000. At least one must change, and
        // each cell must show its new value as formatValue prints it.
        EXPECT_LE (std::abs (t - before[(size_t) i]), 5.0f) << i;
        moved += t != before[(size_t) i] ? 1 : 0;
        EXPECT_EQ (o.delayEdit->cells[(size_t) i]->getText(), ModelFile::formatValue (t)) << i;
    }
    EXPECT_GT (moved, 0);
}

// Checks the Open action through the scripted dialogs: cancel, a refused file and a file with
// another extension.
TEST_F (ModelEditorFixture, OpenAddsTheChosenFileAndSaysWhenItIsRefused)
{
    setValues ({ { P::talvType, 1.0f } });
    const auto good = temp.write ("Echoes.model", modelText (100));
    // Two values on one line is not a table the loader accepts, so this file is refused.
    const auto broken = temp.write ("sub/broken.txt", "1, 2\n");
    const int modelsBefore = engine.getNumModels();

    struct Case { const char* what; juce::File chosen; const char* shown; int models; const char* boxText; juce::File lastOpen; };
    // An empty chosen file stands for cancel. A refusal adds an error alert, adds no model and
    // still moves lastOpenFolder to the refused file's folder. The ".model" file is accepted
    // although the chooser filters "*.txt", and the new model becomes the one the box shows.
    const Case cases[] = {
        { "cancelled", {}, "open Choose a file to open...", modelsBefore, "Open ...", temp.folder },
        { "refused", broken, "open Choose a file to open...|alert Error", modelsBefore, "Open ...", broken.getParentDirectory() },
        { "any extension", good, "open Choose a file to open...", modelsBefore + 1, "Echoes", temp.folder },
    };
    for (auto& c : cases)
    {
        // Reset before every case, so each open dialog must start in the temporary folder.
        ContentFolders::lastOpenFolder = temp.folder;
        dialogs->files = { c.chosen };
        choose (OverlayComponent::openId);
        const auto start = dialogs->shown.empty() ? juce::File() : dialogs->shown[0].start;
        EXPECT_EQ (shownKinds().joinIntoString ("|"), c.shown) << c.what;
        EXPECT_EQ (start, temp.folder) << c.what;
        EXPECT_EQ (dialogs->shown[0].patterns, "*.txt") << c.what;
        EXPECT_EQ (engine.getNumModels(), c.models) << c.what;
        EXPECT_EQ (overlay().modelBox->getText(), c.boxText) << c.what;
        EXPECT_EQ (ContentFolders::lastOpenFolder, c.lastOpen) << c.what;
    }
    // Only the last case's dialogs remain, since choose clears the log first.
    EXPECT_EQ (dialogs->shown.size(), 1u);
    EXPECT_EQ (current(), modelsBefore);
    // The added model is the new current one; its last cell holds 131, the last value of modelText
    // (100).
    EXPECT_EQ (overlay().delayEdit->cells[31]->getText(), "131");

    // The refusal's box, as it was shown.
    dialogs->files = { broken };
    choose (OverlayComponent::openId);
    ASSERT_EQ (dialogs->shown.size(), 2u);
    EXPECT_EQ (dialogs->shown[1].message, "Failed to load file.");
    EXPECT_EQ (dialogs->shown[1].icon, DialogService::Icon::none);
    EXPECT_EQ (current(), modelsBefore) << "the current model stays";
}

// Checks the name Save proposes for a built-in model and the file it writes.
TEST_F (ModelEditorFixture, SaveOfABuiltInModelProposesAFreeNameInTheUserModels)
{
    setValues ({ { P::talvType, 0.0f } });
    const auto first = userModel ("New Model.txt");
    const auto second = userModel ("New Model 1.txt");

    struct Case { bool taken; juce::File proposed; };
    // The proposal is "New Model.txt" while that file does not exist, then "New Model 1.txt" once
    // it does. No file is scripted, so each save is cancelled.
    for (auto& c : { Case { false, first }, Case { true, second } })
    {
        if (c.taken)
            first.replaceWithText (modelText (1), false, false, nullptr);
        dialogs->files.clear();
        choose (OverlayComponent::saveId);
        ASSERT_EQ (shownKinds().joinIntoString ("|"), "save Choose a file to save...") << c.taken;
        EXPECT_EQ (dialogs->shown[0].start, c.proposed);
        EXPECT_EQ (dialogs->shown[0].patterns, "*.txt");
        EXPECT_TRUE (dialogs->shown[0].warnAboutOverwriting);
        EXPECT_FALSE (second.exists()) << "cancel writes nothing";
        EXPECT_EQ (overlay().modelBox->getText(), "steady") << "refreshed after a cancel";
    }

    // Saved in the user models: no question, written whole, and the new model is current.
    engine.models.setTime (current(), 0, 1234.5678f);
    dialogs->files = { second };
    choose (OverlayComponent::saveId);
    EXPECT_EQ (shownKinds().joinIntoString ("|"), "save Choose a file to save...");
    // The file holds the steady table with only its first value changed: 1324.61 is replaced by
    // 1234.57, the rounded 1234.5678.
    EXPECT_EQ (second.loadFileAsString(), ModelFile::format (ModelTable::getSteadyTimes()).replace ("1324.61", "1234.57"));
    // The saved model takes its name from the file name without the extension and becomes current.
    EXPECT_EQ (engine.getModelName (current()), "New Model 1");
    EXPECT_EQ (overlay().modelBox->getText(), "New Model 1");
    // Only the two registered names are in the folder.
    EXPECT_EQ (MEngine::getUserModelsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2)
        << "no temporary file is left";
}

// Checks that Save asks before overwriting the file a user model was loaded from.
TEST_F (ModelEditorFixture, SaveOverTheModelsOwnFileAsksFirst)
{
    const auto mine = userModel ("Mine.txt");
    mine.replaceWithText (modelText (1), false, false, nullptr);
    const int index = engine.loadModel (mine);
    // Index 2 and up, since indexes 0 and 1 hold the two built-in models.
    ASSERT_GE (index, 2);
    setValues ({ { P::talvType, (float) index } });
    engine.models.setTime (current(), 0, 77.0f);
    const int models = engine.getNumModels();

    // Declining leaves the file as modelText (1) wrote it and the box still on "Save", as no
    // refresh happens.
    dialogs->answers = { false };
    choose (OverlayComponent::saveId);
    ASSERT_EQ (shownKinds().joinIntoString ("|"), "question File already exists");
    const auto& question = dialogs->shown[0];
    EXPECT_EQ (question.message, "There's already a file called: " + mine.getFullPathName()
                                     + "\n\nAre you sure you want to overwrite it?");
    EXPECT_EQ (question.buttons, juce::StringArray ({ "Overwrite", "Cancel" }));
    EXPECT_EQ (mine.loadFileAsString(), modelText (1));
    EXPECT_EQ (overlay().modelBox->getText(), "Save") << "no refresh after declining";

    dialogs->answers = { true };
    choose (OverlayComponent::saveId);
    // Accepting overwrites in place: the first value is the 77 set above, and the model index and
    // model count stay the same.
    EXPECT_TRUE (mine.loadFileAsString().startsWith ("77, 2, 3"));
    EXPECT_EQ (current(), index);
    EXPECT_EQ (engine.getNumModels(), models) << "the table is not rebuilt";

    // Save As proposes the model's own name, numbered since the file is there.
    choose (OverlayComponent::saveAsId);
    // Save As starts from "Mine 1.txt" because "Mine.txt" is taken.
    EXPECT_EQ (dialogs->shown[0].start, MEngine::getUserModelsFolder().getChildFile ("Mine 1.txt"));
}

// Checks Save As to files outside the model folders.
TEST_F (ModelEditorFixture, SaveAsOutsideTheModelFoldersAsksAboutTheSearchPath)
{
    setValues ({ { P::talvType, 1.0f } });
    // Registers the subfolder so it is removed with its contents afterwards.
    userModel ("sub");
    const auto deep = MEngine::getUserModelsFolder().getChildFile ("sub/Deep.txt");
    deep.getParentDirectory().createDirectory();
    const int models = engine.getNumModels();

    // The chooser's name gets the extension the model folders are scanned for.
    struct Case { juce::File chosen; bool answer; juce::File written; };
    // Even a file in a subfolder of the user models gets the search-path question. Declining
    // writes nothing; accepting writes the current table, and "Plain" is saved as "Plain.txt".
    const Case cases[] = {
        { deep, false, {} },
        { deep, true, deep },
        { temp.folder.getChildFile ("Plain"), true, temp.folder.getChildFile ("Plain.txt") },
    };
    for (auto& c : cases)
    {
        dialogs->files = { c.chosen };
        dialogs->answers = { c.answer };
        choose (OverlayComponent::saveAsId);
        ASSERT_EQ (shownKinds().joinIntoString ("|"), "save Choose a file to save...|question File not within search path");
        const auto& question = dialogs->shown[1];
        EXPECT_EQ (question.message,
                   "Model files are only added to Talvora if they are within the following search paths:\n"
                       + MEngine::getUserModelsFolder().getFullPathName() + "\n"
                       + MEngine::getFactoryModelsFolder().getFullPathName()
                       + "\n\nAre you sure you want to save it?");
        EXPECT_EQ (question.buttons, juce::StringArray ({ "Ok", "Cancel" }));
        EXPECT_EQ (question.icon, DialogService::Icon::warning);
        if (c.written == juce::File())
            EXPECT_FALSE (deep.exists()) << "Cancel writes nothing";
        else
            EXPECT_EQ (c.written.loadFileAsString(), ModelFile::format (ModelTable::getFastPacedTimes()))
                << c.written.getFullPathName();
        // The current model stays 1 and the model count stays the same, whatever was written.
        EXPECT_EQ (current(), 1) << "a file outside the folders is not in the table";
        EXPECT_EQ (overlay().modelBox->getText(), "fast-paced") << "always refreshed";
    }
    EXPECT_EQ (engine.getNumModels(), models);
}

// Checks that the plot draws one line per echo at its arrival time.
TEST_F (ModelEditorFixture, PlotDrawsOneLinePerEchoAtItsArrivalTime)
{
    // Lines land on pixel centres: the width is the last arrival plus the
    // first, so one pixel stands for one millisecond.
    ModelTable::Times row {};
    for (int i = 0; i < 8; ++i)
        row[(size_t) i] = 2.5f + 4.0f * (float) i;
    row[8] = 40.0f;
    engine.models.setTimes (0, row);
    setValues ({ { P::talvType, 0.0f } });

    DelayResonseComponent frame;
    frame.engine = &engine;
    // The frame is wired straight to the engine and to itself as owner, without an editor, so it
    // can be sized and painted alone.
    frame.owner = &frame;
    frame.attach();

    struct Case { int density; int width; std::set<int> columns; };
    // Density 1 keeps one line at 2.5, width 2.5 + 2.5 = 5, column 2. Density 5 ends at 18.5,
    // width 21. Density 9 adds 40 to each of the first eight, 42.5 to 70.5, width 73 and 16 lines.
    const Case cases[] = {
        { 1, 5, { 2 } },
        { 5, 21, { 2, 6, 10, 14, 18 } },
        // The ninth tap delays each of the first eight echoes once more.
        { 9, 73, { 2, 6, 10, 14, 18, 22, 26, 30, 42, 46, 50, 54, 58, 62, 66, 70 } },
    };
    const juce::Colour grey (0xffaaaaaa);
    for (auto& c : cases)
    {
        setValues ({ { P::talvDensity, (float) c.density } });
        ASSERT_EQ ((int) engine.getValue (P::talvDensity, 0), c.density);
        frame.setSize (c.width, 6);
        frame.update();
        EXPECT_EQ (frame.display.arrivalTimes.size(), (int) c.columns.size()) << c.density;
        const auto image = paintComponent (frame);
        // Row 3 is checked across the whole width: each expected column must be clearly darker
        // than the grey, and every other column exactly grey.
        for (int x = 0; x < c.width; ++x)
        {
            const auto pixel = image.getPixelAt (x, 3);
            if (c.columns.count (x) > 0)
                EXPECT_LT (pixel.getBrightness(), grey.getBrightness() - 0.1f) << c.density << " at " << x;
            else
                EXPECT_TRUE (pixelIs (image, x, 3, grey)) << c.density << " at " << x;
        }
    }

    // Every tap: 8 + 64 + 576 + 5184 echoes.
    setValues ({ { P::talvDensity, 32.0f } });
    frame.update();
    EXPECT_EQ (frame.display.arrivalTimes.size(), 5832);

    // A model of zeros has no span: its lines sit at the left edge, and
    // nothing else is drawn.
    engine.models.setTimes (0, {});
    // Density 3 on the all-zero model gives three lines, all at 0.
    setValues ({ { P::talvDensity, 3.0f } });
    frame.setSize (10, 6);
    frame.update();
    const auto zeros = paintComponent (frame);
    EXPECT_LT (zeros.getPixelAt (0, 3).getBrightness(), grey.getBrightness() - 0.02f);
    EXPECT_TRUE (everyPixel (zeros, { 1, 0, 9, 6 }, near (grey), "grey right of the edge"));

    // A hidden plot is not rebuilt; one never built is red.
    frame.display.setVisible (false);
    setValues ({ { P::talvDensity, 5.0f } });
    frame.update();
    // The hidden plot keeps the three lines of the zero model although density 5 was set.
    EXPECT_EQ (frame.display.arrivalTimes.size(), 3);
    MResponseDisplay unbuilt;
    unbuilt.setSize (4, 4);
    EXPECT_TRUE (pixelIs (paintComponent (unbuilt), 2, 2, juce::Colour (0xffff0000)));
    frame.detach();
}

// Checks that EDIT and the editor's close button show and hide it together.
TEST_F (ModelEditorFixture, EditShowsTheEditorAndItsCloseButtonTurnsEditOff)
{
    area();
    auto& cloud = panel<GlissaroTalvoraComponent>();
    TestWindow window (*editor);
    // Two rounds check that the editor can be shown again after its close button hid it.
    for (int round = 0; round < 2; ++round)
    {
        clickAt (window, *cloud.editButton, { 30, 9 });
        ASSERT_NE (area().modelEditor, nullptr);
        auto& o = *area().modelEditor;
        EXPECT_TRUE (o.isVisible()) << round;
        EXPECT_TRUE (engine.delaysVisible) << round;
        EXPECT_TRUE (cloud.editButton->getToggleState()) << round;
        // The close button is only clicked once the fade-in has finished.
        ASSERT_TRUE (pumpUntil ([&] { return o.getAlpha() == 1.0f; }));

        // Closing hides the editor, clears delaysVisible and turns EDIT off without waiting for
        // the message loop.
        clickAt (window, *o.closeButton, { 10, 10 });
        EXPECT_FALSE (o.isVisible()) << round;
        EXPECT_FALSE (engine.delaysVisible) << round;
        EXPECT_FALSE (cloud.editButton->getToggleState()) << "EDIT follows at once, round " << round;
    }

    // EDIT also hides it.
    clickAt (window, *cloud.editButton, { 30, 9 });
    ASSERT_TRUE (area().modelEditor->isVisible());
    clickAt (window, *cloud.editButton, { 30, 9 });
    EXPECT_FALSE (area().modelEditor->isVisible());
    EXPECT_FALSE (engine.delaysVisible);
}

// Checks that an editor opened from saved state with the model editor shown has finished fading it
// in.
TEST (ModelEditorSnapshot, EditorOpenedWithTheModelEditorShownHasItFadedIn)
{
    test::TempFolder temp;
    const auto state = temp.folder.getChildFile ("model editor.tlv");
    {
        GlissaroAudioProcessor processor;
        // The state is saved with delaysVisible set, so the editor built from it opens with the
        // model editor showing.
        processor.getEngine().delaysVisible = true;
        juce::MemoryBlock data;
        processor.getStateInformation (data);
        ASSERT_TRUE (state.replaceWithData (data.getData(), data.getSize()));
    }
    const auto image = temp.folder.getChildFile ("editor.png");

    // The snapshot tool renders the editor from the saved state into a PNG in a separate process,
    // with a 120000 ms limit.
    const auto run = test::runProgram ({ TALVORA_SNAPSHOT_TOOL, "--editor", image.getFullPathName(),
                                         "--state", state.getFullPathName() },
                                       juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr, 120000);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // The output must name the editor size, 980 by 711.
    EXPECT_TRUE (run.output.contains ("980x711")) << run.output;
    const auto picture = juce::ImageFileFormat::loadFrom (image);
    ASSERT_TRUE (picture.isValid());
    saveSnapshot (picture, "editor-model-editor");
    // The first cell, white at full opacity: the fade-in has finished.
    EXPECT_TRUE (pixelIs (picture, 38 + 10 + 51, 90 + 64 + 10 + 4, juce::Colours::white));
    // The caption of "randomize", right of its tick box, reads against the overlay behind it.
    EXPECT_GE (textContrast (picture, { 608 + 21, 90 + 25, 127, 20 }), 4.5);
}
}
