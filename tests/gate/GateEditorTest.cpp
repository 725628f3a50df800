#include "editor/EditorTestSupport.h"
#include "gate/GateEditor.h"
#include "gate/GateProcessor.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
struct OpenGateEditor
{
    gate::GateProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditorIfNeeded() };
    gate::GateEditor& gateEditor = dynamic_cast<gate::GateEditor&> (*editor);
};
} // namespace

TEST (GateEditor, OpensInUmbraAtItsBaseSize)
{
    OpenGateEditor open;
    EXPECT_EQ (strake::palette().skin, strake::Skin::Umbra);
    EXPECT_EQ (strake::palette().accent.primary.getARGB(), 0xFFD8CCFFu);
    EXPECT_EQ (open.editor->getBounds(), juce::Rectangle<int> (0, 0, 820, 620));
    EXPECT_TRUE (open.editor->isResizable());
}

TEST (GateEditor, BypassIsAPlainToggleAndMatchIsHidden)
{
    OpenGateEditor open;
    auto& bypass = open.gateEditor.getBypassChip();
    EXPECT_FALSE (open.gateEditor.getMatchChip().isVisible());
    EXPECT_EQ (bypass.getProperties()["strakeHelp"].toString(), "Bypass: effect off, no clicks");

    bypass.mouseUp (mouseEventFor (bypass, { 5.0f, 5.0f }, juce::ModifierKeys::altModifier));
    EXPECT_EQ (open.processor.getBypassParameter()->getValue(), 1.0f);
    EXPECT_FALSE (open.processor.isMatchOn());

    auto& footer = open.gateEditor.getFooter();
    EXPECT_EQ (footer.getTextBox(), juce::Rectangle<int> (14, 2, 598, 30));
}

TEST (GateEditor, RendersHeadlessAtEveryScale)
{
    OpenGateEditor open;
    for (const auto scale : { 1.0f, 2.0f })
    {
        const auto image = open.editor->createComponentSnapshot (open.editor->getLocalBounds(), true, scale);
        EXPECT_EQ (image.getWidth(), juce::roundToInt (820 * scale));
        EXPECT_EQ (image.getHeight(), juce::roundToInt (620 * scale));

        std::set<juce::uint32> colours;
        for (int y = image.getHeight() - 40 * (int) scale; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); x += 2)
                colours.insert (image.getPixelAt (x, y).getARGB());
        EXPECT_GT (colours.size(), 16u) << "the footer's text and chips are drawn";
    }
}
