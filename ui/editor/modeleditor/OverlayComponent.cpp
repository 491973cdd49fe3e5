/*
 * Runs the model editor: a model box that mixes three file actions with one entry per loaded
 * model, the delay cells, the arrival-time plot, a randomize button and a close button. Each
 * action goes to the engine and then calls update, which refills the box from the engine's model
 * list and refreshes the cells and the plot. File actions go through asynchronous dialogs, and
 * every callback holds a SafePointer and returns if the overlay is gone. A save to a chosen file
 * passes an overwrite check and a search-path check before the engine writes it and the saved
 * model becomes current.
 */
#include "ui/editor/modeleditor/OverlayComponent.h"

#include "BinaryData.h"
#include "engine/persistence/ContentFolders.h"
#include "engine/MEngine.h"
#include "engine/parameters/ParameterId.h"
#include "platform/DialogService.h"
#include "ui/editor/EditorComponent.h"
#include "ui/editor/panels/GlissaroTalvoraComponent.h"
#include "ui/editor/HeaderComponent.h"

#include <cstdio>

namespace talvora
{
namespace P = ParameterId;

namespace
{
// Save As appends this extension to chosen names that lack it, and it is the extension of the
// proposed free name.
const juce::String modelExtension (".txt");
}

OverlayComponent::OverlayComponent()
{
    closeButton = std::make_unique<juce::ImageButton> ("close button");
    const auto closeBox = juce::ImageCache::getFromMemory (BinaryData::closebox_png, BinaryData::closebox_pngSize);
    // One image serves for the normal, hover and pressed states, scaled to the button's bounds
    // with its proportions kept, so the button looks the same whatever the mouse does.
    closeButton->setImages (false, true, true,
                            closeBox, 1.0f, juce::Colours::transparentBlack,
                            closeBox, 1.0f, juce::Colours::transparentBlack,
                            closeBox, 1.0f, juce::Colours::transparentBlack);
    closeButton->addListener (this);
    addAndMakeVisible (*closeButton);

    modelBox = std::make_unique<MComboBox> ("new component");
    modelBox->addListener (this);
    addAndMakeVisible (*modelBox);

    randomizeButton = std::make_unique<juce::ToggleButton> ("randomize");
    // Clicking does not toggle the state, so the box never stays ticked and every click simply
    // randomises.
    randomizeButton->setClickingTogglesState (false);
    // The overlay is light: the caption takes the dark text of the light boxes.
    randomizeButton->setColour (juce::ToggleButton::textColourId, juce::Colour (0xff292623));
    randomizeButton->addListener (this);
    addAndMakeVisible (*randomizeButton);

    delayEdit = std::make_unique<DelayEditComponent>();
    // An edited time changes only the plot; the model box is left alone.
    delayEdit->onTimeChanged = [this] { delayResponse->display.rebuild(); };
    addAndMakeVisible (*delayEdit);

    delayResponse = std::make_unique<DelayResonseComponent>();
    addAndMakeVisible (*delayResponse);

    // This comes last because resizing lays out every child through its pointer, so all of them
    // must exist first.
    setSize (width, height);
}

OverlayComponent::~OverlayComponent()
{
    // Stops any fade still running on this overlay before it goes away, leaving the component
    // where it is.
    animator.cancelAllAnimations (false);
}

void OverlayComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xe3d1d1d1));
}

void OverlayComponent::resized()
{
    const int w = getWidth();
    closeButton->setBounds (10, 10, 20, 20);
    // The model box is centred, and the cells and plot are 905 wide around the centre, so at the
    // default width of 980 they start at x 38. The randomize button keeps x 608 whatever the
    // width.
    modelBox->setBounds (w / 2 - 50, 25, 100, 20);
    randomizeButton->setBounds (608, 25, 150, 20);
    delayEdit->setBounds (w / 2 - 452, 64, 905, 140);
    delayResponse->setBounds (w / 2 - 452, 224, 905, 140);
}

void OverlayComponent::attach()
{
    EngineBase::attach();
    update();
}

void OverlayComponent::update()
{
    // The box is rebuilt from scratch on each refresh, so the model ids always match the engine's
    // current list.
    modelBox->clear();
    modelBox->addItem ("Open ...", openId);
    modelBox->addSeparator();
    modelBox->addItem ("Save", saveId);
    modelBox->addItem ("Save As ...", saveAsId);
    modelBox->addSeparator();

    if (engine != nullptr)
    {
        const int current = (int) engine->getValue (P::talvType, 0);
        juce::String currentName;
        // A name is only looked up for an index that the engine lists.
        if (current >= 0 && current < engine->getNumModels())
        {
            currentName = engine->getModelName (current);
            std::printf ("model = %s\n", currentName.toRawUTF8());
        }
        // Models are told apart by name: of several with the current one's
        // name the last is selected.
        for (int i = 0; i < engine->getNumModels(); ++i)
        {
            const auto name = engine->getModelName (i);
            // A model's id is its index plus firstModelId, so model 0 is id 4 and model 2 is id 6.
            // comboBoxChanged subtracts it back.
            modelBox->addItem (name, i + firstModelId);
            if (name == currentName)
                modelBox->setSelectedId (i + firstModelId, juce::dontSendNotification);
        }
    }

    delayEdit->update();
    delayResponse->update();
}

void OverlayComponent::comboBoxChanged (MComboBox* box)
{
    if (box != modelBox.get() || engine == nullptr)
        return;
    switch (const int id = modelBox->getSelectedId())
    {
        case openId:   openModelFile(); break;
        case saveId:   saveModelFile(); break;
        case saveAsId: saveModelFileAs(); break;
        default:
            // An id below firstModelId here is 0, meaning nothing is selected.
            if (id < firstModelId)
                return;
            // The engine takes only a loaded model other than the current
            // one, and re-renders every key itself.
            engine->setValueNotifyingHost (P::talvType, (float) (id - firstModelId), 0);
            // The box already shows the choice, so only the cells and the plot are refreshed.
            delayEdit->update();
            delayResponse->display.rebuild();
            break;
    }
}

void OverlayComponent::buttonClicked (juce::Button* button)
{
    if (button == closeButton.get())
        close();
    else if (button == randomizeButton.get() && engine != nullptr)
    {
        engine->randomiseModel();
        engine->setValueNotifyingHost (P::renderRequest, 0.0f, 0);
        // The refresh puts the new random times into the cells and the plot.
        update();
    }
}

void OverlayComponent::close()
{
    animator.fadeOut (this, EditorComponent::modelEditorFadeMs);
    // The cloud panel's update reads this flag, so it is cleared before the panels are refreshed
    // below.
    if (engine != nullptr)
        engine->delaysVisible = false;

    // The delay-cloud panel's EDIT switch shows whether the editor is open;
    // left on, its next click would only hide the hidden editor.
    if (auto* parent = getParentComponent())
        for (auto* sibling : parent->getChildren())
            if (auto* cloudPanel = dynamic_cast<GlissaroTalvoraComponent*> (sibling))
                cloudPanel->update();
}

//==============================================================================
void OverlayComponent::openModelFile()
{
    // The chooser answers later, possibly after the overlay has been deleted, so the callback
    // checks this pointer first.
    juce::Component::SafePointer<OverlayComponent> safe (this);
    DialogService::get().chooseFileToOpen (this, "Choose a file to open...", ContentFolders::lastOpenFolder, "*.txt",
                                           [safe] (juce::File file)
    {
        // An empty file means the dialog was cancelled.
        if (safe == nullptr || safe->engine == nullptr || file == juce::File())
            return;
        auto& theEngine = *safe->engine;
        const int index = theEngine.loadModel (file);
        // The folder is remembered even when loading fails, so the next dialog starts there.
        ContentFolders::lastOpenFolder = file.getParentDirectory();
        if (index < 0 || index >= theEngine.getNumModels())
        {
            DialogService::get().showAlert (safe, "Error", "Failed to load file.", {}, DialogService::Icon::none);
            return;
        }
        // The loaded model becomes current, and the refresh adds its entry to the box and selects
        // it.
        theEngine.setValueNotifyingHost (P::talvType, (float) index, 0);
        safe->update();
    });
}

void OverlayComponent::saveModelFile()
{
    if (engine == nullptr)
        return;
    const auto path = engine->getModelFile ((int) engine->getValue (P::talvType, 0));
    // A model without an absolute path to an existing file has nothing to overwrite, so Save As
    // takes over.
    const juce::File file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    if (! file.existsAsFile())
    {
        saveModelFileAs();
        return;
    }

    juce::Component::SafePointer<OverlayComponent> safe (this);
    // The existing file is only written after the user agrees to replace it.
    HeaderComponent::confirmOverwrite (this, file, [safe, file] (bool overwrite)
    {
        if (safe == nullptr || safe->engine == nullptr || ! overwrite)
            return;
        // The file existed, so the table stays as it is and so does the current model.
        safe->engine->saveModel (file);
        safe->update();
    });
}

void OverlayComponent::saveModelFileAs()
{
    if (engine == nullptr)
        return;
    const auto path = engine->getModelFile ((int) engine->getValue (P::talvType, 0));
    const juce::File current = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    const auto name = current.existsAsFile() ? current.getFileName() : juce::String ("New Model.txt");

    // The proposal keeps the current file's name, or uses "New Model.txt", but always in the user
    // models folder. If that name is taken there, a free one is picked instead.
    auto candidate = engine->getUserModelsFolder().getChildFile (name);
    if (candidate.exists())
        candidate = getUnusedFileWithExtension (candidate, modelExtension);

    juce::Component::SafePointer<OverlayComponent> safe (this);
    DialogService::get().chooseFileToSave (this, "Choose a file to save...", candidate, "*.txt", true,
                                           [safe] (juce::File chosen)
    {
        if (safe == nullptr)
            return;
        if (chosen == juce::File())
        {
            // On cancel the refresh replaces the "Save As ..." entry still selected in the box
            // with the current model.
            safe->update();
            return;
        }
        if (chosen.hasFileExtension (modelExtension))
        {
            // The chooser has asked before replacing this very file.
            safe->saveChosenModelFile (chosen);
            return;
        }
        // Only ".txt" files are found in the model folders, so the name gets
        // the extension; a file already there under the longer name was
        // never asked about.
        const juce::File file (chosen.getFullPathName() + modelExtension);
        if (! file.exists())
        {
            safe->saveChosenModelFile (file);
            return;
        }
        // The question is only needed when the extended name already exists.
        HeaderComponent::confirmOverwrite (safe, file, [safe, file] (bool overwrite)
        {
            if (safe == nullptr)
                return;
            if (overwrite)
                safe->saveChosenModelFile (file);
            else
                safe->update();
        });
    });
}

void OverlayComponent::saveChosenModelFile (const juce::File& file)
{
    juce::Component::SafePointer<OverlayComponent> safe (this);
    // The file is written only once the search-path check agrees.
    confirmModelSearchPath (safe, file, [safe, file] (bool confirmed)
    {
        if (safe == nullptr)
            return;
        if (confirmed && safe->engine != nullptr)
        {
            const int index = safe->engine->saveModel (file);
            // A negative index leaves the current model as it is, while the refresh that follows
            // still runs.
            if (index >= 0)
                safe->engine->setValueNotifyingHost (P::talvType, (float) index, 0);
        }
        safe->update();
    });
}

void OverlayComponent::confirmModelSearchPath (juce::Component* dialogOwner, const juce::File& file, std::function<void (bool)> onAnswer)
{
    const auto userFolder = MEngine::getUserModelsFolder();
    const auto factoryFolder = MEngine::getFactoryModelsFolder();
    const auto folder = file.getParentDirectory();
    // Only files directly inside either folder pass without asking; a subfolder of a models folder
    // counts as outside.
    if (folder == userFolder || folder == factoryFolder)
    {
        onAnswer (true);
        return;
    }
    // The user's answer goes straight on to onAnswer, which holds the write.
    DialogService::get().askQuestion (dialogOwner, "File not within search path",
                                      "Model files are only added to Talvora if they are within the following search paths:\n"
                                          + userFolder.getFullPathName() + "\n" + factoryFolder.getFullPathName()
                                          + "\n\n" + "Are you sure you want to save it?",
                                      "Ok", "Cancel", std::move (onAnswer), DialogService::Icon::warning);
}
}
