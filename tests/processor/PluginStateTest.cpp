/*
 * Checks how a product's state becomes a saved blob and back: the binary layout and XML text, the
 * A/B compare child, version upgrades, snapshots that leave bypass out and the gate's autoRelease
 * rule. It also checks that malformed blobs change nothing and that odd values never corrupt the
 * state. Tests save with blobOf or xmlOf, load with restore, and build blobs from text with
 * blobFromXml or blobFromText. GateState gives each test a fresh gate and its parameter tree, with
 * an empty user folder.
 */
#include "gate/GateProcessor.h"
#include "strake/processor/PluginState.h"
#include "support/StateFiles.h"
#include "support/TestProduct.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace statefiles;
using strake::applySnapshot;
using strake::captureSnapshot;
using strake::resetToDefaults;

namespace
{
struct RecordingProduct : TestProduct
{
    // Records each version it is asked to upgrade from, and whether the tree still carries
    // stateVersion at that point.
    void upgradeState (juce::ValueTree& tree, int fromVersion) override
    {
        upgrades.push_back (fromVersion);
        sawVersionProperty = tree.hasProperty ("stateVersion");
    }

    std::vector<int> upgrades;
    bool sawVersionProperty = false;
};

struct GateState : ::testing::Test
{
    void SetUp() override { startWithEmptyUserFolder(); }

    gate::GateProcessor gate;
    // This member is declared after gate, so it binds to a processor that already exists.
    juce::AudioProcessorValueTreeState& state = gate.getParameterTree();
};
} // namespace

TEST (PluginStateBlob, GoldenLayoutInJuceBinaryForm)
{
    startWithEmptyUserFolder();
    TestProduct product;
    // An empty user folder and the Init preset make the preset name in the golden text known in
    // advance.
    product.getPresetManager().loadInit();
    product.setUiScale (1.5f);

    const auto blob = blobOf (product);
    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // The header is a 4-byte fixed value followed by a 4-byte little-endian length. That length
    // leaves out those 8 bytes and the trailing zero byte checked below, hence size - 9.
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    // The golden text fixes the root's attribute order, how values are written (0.5, 0.0) and that
    // AB_COMPARE comes after the parameters.
    EXPECT_EQ (singleLine (*xml),
               "<STRAKE_STATE presetName=\"Init\" uiScale=\"1.5\" stateVersion=\"1\" savedBy=\"1.0.12\">"
               "<PARAM id=\"amount\" value=\"0.5\"/><PARAM id=\"bypass\" value=\"0.0\"/>"
               "<AB_COMPARE active=\"0\"/></STRAKE_STATE>");
}

TEST (PluginStateBlob, InactiveSlotIsStoredAfterTheParameters)
{
    TestProduct product;
    // Editing while B is active leaves 0.8 live and keeps A's 0.5 in the stored snapshot.
    product.getABCompare().switchTo (1);
    edit (product.getParameterTree(), "amount", 0.8f);

    const auto xml = xmlOf (product);
    ASSERT_NE (xml, nullptr);
    auto* ab = xml->getChildByName ("AB_COMPARE");
    ASSERT_NE (ab, nullptr);
    EXPECT_EQ (ab, xml->getChildElement (xml->getNumChildElements() - 1));
    EXPECT_EQ (singleLine (*ab), "<AB_COMPARE active=\"1\"><SNAPSHOT><PARAM id=\"amount\" value=\"0.5\"/></SNAPSHOT></AB_COMPARE>");
    EXPECT_NEAR (xml->getChildByAttribute ("id", "amount")->getDoubleAttribute ("value"), 0.8, 1.0e-6);
}

TEST (PluginStateBlob, UpgradeRunsOnceForAnUnversionedBlobAndNeverForCurrentOnes)
{
    // A missing or 0 version, or any value below 0, asks for one upgrade from 0. The current
    // version 1 and a newer 7 run none, and every case still loads amount as 0.25.
    const struct
    {
        const char* attributes;
        std::vector<int> expected;
    } cases[] = {
        { "", { 0 } },
        { " stateVersion=\"0\"", { 0 } },
        { " stateVersion=\"1\"", {} },
        { " stateVersion=\"7\"", {} },
        { " stateVersion=\"-2000000000\"", { 0 } },
    };

    for (const auto& c : cases)
    {
        RecordingProduct product;
        restore (product, blobFromXml (juce::String ("<STRAKE_STATE") + c.attributes + "><PARAM id=\"amount\" value=\"0.25\"/></STRAKE_STATE>"));
        EXPECT_EQ (product.upgrades, c.expected) << c.attributes;
        EXPECT_FLOAT_EQ (plainValue (product.getParameterTree(), "amount"), 0.25f) << c.attributes;
    }
}

TEST (PluginStateBlob, RestoreFillsGapsClearsUndoAndStripsBlobOnlyAttributes)
{
    TestProduct product;
    auto& state = product.getParameterTree();
    edit (state, "amount", 0.9f);
    ASSERT_TRUE (product.getUndoManager().canUndo());

    restore (product, blobFromXml ("<STRAKE_STATE presetName=\"Mine\" stateVersion=\"1\" savedBy=\"0.9\">"
                                   "<PARAM id=\"bypass\" value=\"1\"/></STRAKE_STATE>"));

    EXPECT_FLOAT_EQ (plainValue (state, "amount"), 0.5f); // missing: the default, not the value before
    EXPECT_EQ (product.getBypassParameter()->getValue(), 1.0f);
    EXPECT_FALSE (product.getUndoManager().canUndo());
    EXPECT_EQ (product.getPresetManager().currentPresetName(), "Mine");
    // stateVersion, savedBy and AB_COMPARE exist only in the blob and must not remain on the live
    // tree after loading. presetName, by contrast, reaches the preset manager.
    EXPECT_FALSE (state.state.hasProperty ("stateVersion"));
    EXPECT_FALSE (state.state.hasProperty ("savedBy"));
    EXPECT_FALSE (state.state.getChildWithName ("AB_COMPARE").isValid());
}

TEST (PluginStateBlob, ABCompareChildRestoresBothSides)
{
    TestProduct product;
    auto& ab = product.getABCompare();
    auto& state = product.getParameterTree();

    restore (product, blobFromXml ("<STRAKE_STATE><PARAM id=\"amount\" value=\"0.9\"/>"
                                   "<AB_COMPARE active=\"1\"><SNAPSHOT><PARAM id=\"amount\" value=\"0.2\"/></SNAPSHOT></AB_COMPARE>"
                                   "</STRAKE_STATE>"));
    // active="1" means B is live: the root's parameters load as B's 0.9, and the SNAPSHOT holds
    // A's 0.2.
    EXPECT_EQ (ab.getActive(), 1);
    EXPECT_FLOAT_EQ (plainValue (state, "amount"), 0.9f);
    ab.switchTo (0);
    EXPECT_FLOAT_EQ (plainValue (state, "amount"), 0.2f);

    // Without the child both slots empty and A is live: the first visit to B copies A.
    restore (product, blobFromXml ("<STRAKE_STATE><PARAM id=\"amount\" value=\"0.7\"/></STRAKE_STATE>"));
    EXPECT_EQ (ab.getActive(), 0);
    ab.switchTo (1);
    EXPECT_FLOAT_EQ (plainValue (state, "amount"), 0.7f);
}

TEST (PluginStateBlob, SnapshotsLeaveBypassOut)
{
    TestProduct product;
    auto& state = product.getParameterTree();
    product.getBypassParameter()->setValueNotifyingHost (1.0f);

    const auto snapshot = captureSnapshot (state);
    EXPECT_EQ (snapshot.getNumChildren(), 1);
    EXPECT_EQ (snapshot.getChild (0)["id"].toString(), "amount");

    juce::ValueTree withBypass ("SNAPSHOT");
    withBypass.appendChild ({ "PARAM", { { "id", "bypass" }, { "value", 0.0 } } }, nullptr);
    // Neither a snapshot that names bypass nor a reset to defaults touches it, so bypass stays on.
    applySnapshot (state, withBypass);
    resetToDefaults (state);
    EXPECT_EQ (product.getBypassParameter()->getValue(), 1.0f);
}

TEST_F (GateState, AutoReleaseIsDerivedFromReleaseOnSave)
{
    state.getParameter ("release")->setValueNotifyingHost (0.0f);
    state.getParameter ("autoRelease")->setValueNotifyingHost (0.0f);

    const auto xml = xmlOf (gate);
    // The saved autoRelease follows release rather than its own value. Release at its minimum
    // saves 1 even with autoRelease off, and 150 ms saves 0 even with it on.
    EXPECT_EQ (xml->getChildByAttribute ("id", "autoRelease")->getDoubleAttribute ("value"), 1.0);
    EXPECT_EQ (captureSnapshot (state).getChildWithProperty ("id", "autoRelease")["value"], juce::var (1.0));

    edit (state, "release", 150.0f);
    state.getParameter ("autoRelease")->setValueNotifyingHost (1.0f);
    const auto later = xmlOf (gate);
    EXPECT_EQ (later->getChildByAttribute ("id", "autoRelease")->getDoubleAttribute ("value"), 0.0);
}

TEST_F (GateState, StoredAutoReleaseMovesReleaseToItsMinimum)
{
    // A stored autoRelease of 0.5 or more moves release to its minimum of 5 ms, whatever release
    // says. Below 0.5, the stored release stands.
    const struct
    {
        const char* autoRelease;
        const char* release;
        float expectedRelease;
    } cases[] = {
        { "1", "80", 5.0f },
        { "0.5", "3000", 5.0f },
        { "0", "5", 5.0f },
        { "0", "80", 80.0f },
        { "0.49", "80", 80.0f },
    };

    for (const auto& c : cases)
    {
        restore (gate, blobFromXml (juce::String ("<STRAKE_STATE stateVersion=\"1\"><PARAM id=\"autoRelease\" value=\"")
                                    + c.autoRelease + "\"/><PARAM id=\"release\" value=\"" + c.release + "\"/></STRAKE_STATE>"));
        EXPECT_NEAR (plainValue (state, "release"), c.expectedRelease, 0.001f) << c.autoRelease << " " << c.release;
    }

    // A snapshot applied with "autoRelease" on moves "release" down as well.
    juce::ValueTree snapshot ("SNAPSHOT");
    snapshot.appendChild ({ "PARAM", { { "id", "release" }, { "value", 400.0 } } }, nullptr);
    snapshot.appendChild ({ "PARAM", { { "id", "autoRelease" }, { "value", 1.0 } } }, nullptr);
    applySnapshot (state, snapshot);
    EXPECT_NEAR (plainValue (state, "release"), 5.0f, 0.001f);
}

TEST_F (GateState, BadBlobsChangeNothing)
{
    // Moving several values off their defaults makes any partial restore show up in the
    // comparison.
    edit (state, "threshold", -22.0f);
    gate.getPresetManager().loadPreset (3);
    edit (state, "mix", 40.0f);
    const auto before = blobOf (gate);

    const auto valid = before;
    juce::MemoryBlock random (4096);
    juce::Random rng (42);
    for (size_t i = 0; i < random.getSize(); ++i)
        random[i] = (char) rng.nextInt (256);

    // Malformed UTF-8 once made JUCE's XML parser read past the end of the text.
    juce::MemoryBlock badUtf8 (valid);
    // 40 bytes at offset 30 fall inside the XML text, past the 8-byte header.
    std::memset (static_cast<char*> (badUtf8.getData()) + 30, 0xff, 40);

    juce::MemoryBlock oversized (valid);
    // The second 32-bit word, the length, is set far beyond the data.
    reinterpret_cast<juce::uint32*> (oversized.getData())[1] = 0x7fffffff;

    // Each case must be refused as a whole. They cover headers cut short, lengths beyond the data
    // and bad UTF-8. They also cover text without the binary header and a root other than
    // STRAKE_STATE in exact case. Processing instructions, document types, entity declarations and
    // references that are unknown, unterminated or cut off are refused too.
    std::vector<std::pair<const char*, juce::MemoryBlock>> cases = {
        { "empty", {} },
        { "random bytes", random },
        { "magic only", juce::MemoryBlock (valid.getData(), 4) },
        { "truncated header", juce::MemoryBlock (valid.getData(), 7) },
        { "truncated text", juce::MemoryBlock (valid.getData(), valid.getSize() / 2) },
        { "length beyond the data", oversized },
        { "malformed UTF-8", badUtf8 },
        { "instruction inside the root", blobFromText ("<STRAKE_STATE><?x?>text<PARAM id=\"mix\" value=\"0\"/></STRAKE_STATE>") },
        { "a name that cannot be written back", blobFromText ("<STRAKE_STATE><PAR\xc0\xb2 id=\"mix\" value=\"0\"/></STRAKE_STATE>") },
        { "wrong root", blobFromXml ("<OTHER_STATE><PARAM id=\"mix\" value=\"0\"/></OTHER_STATE>") },
        { "lower-case root", blobFromXml ("<strake_state><PARAM id=\"mix\" value=\"0\"/></strake_state>") },
        { "plain XML text", juce::MemoryBlock ("<STRAKE_STATE/>", 15) },
        // JUCE expands this entity without end: the stack overflows.
        { "entity that names itself", blobFromText ("<!DOCTYPE r [<!ENTITY a \"&xa;\">]><STRAKE_STATE presetName=\"&a;\"/>") },
        { "entity declaration", blobFromText ("<!DOCTYPE STRAKE_STATE [<!ENTITY m \"0\">]>"
                                              "<STRAKE_STATE><PARAM id=\"mix\" value=\"&m;\"/></STRAKE_STATE>") },
        // JUCE's UTF-8 check stops at a zero byte; its parser does not, and ran off the end.
        { "malformed text past a zero byte", blobFromText ("<STRAKE_STATE><PARAM id=\"mix\" value=\"0\"/></STRAKE_STATE>\0\xd3\xd3", 59) },
        // After a malformed reference JUCE's parser steps over the end of the text.
        { "reference cut off by the end", blobFromText ("<STRAKE_STATE><PARAM id=\"mix\" value=\"0\"/>&#x") },
        { "reference without its semicolon", blobFromText ("<STRAKE_STATE><PARAM id=\"mix\" value=\"&#48\"/></STRAKE_STATE>") },
        { "unknown entity", blobFromText ("<STRAKE_STATE><PARAM id=\"mix\" value=\"&zero;\"/></STRAKE_STATE>") },
        { "document type", blobFromText ("<!DOCTYPE STRAKE_STATE><STRAKE_STATE><PARAM id=\"mix\" value=\"0\"/></STRAKE_STATE>") },
    };

    for (const auto& [name, blob] : cases)
    {
        restore (gate, blob);
        // Comparing whole blobs catches a change to any parameter, the preset name, the UI scale
        // or the A/B state, and the XML dump shows what moved.
        EXPECT_EQ (blobOf (gate), before) << name << "\n" << singleLine (*xmlOf (gate));
    }
    // Null data, with a size of zero or above, also leaves the state as it was.
    gate.setStateInformation (nullptr, 0);
    gate.setStateInformation (nullptr, 100);
    EXPECT_EQ (blobOf (gate), before);
}

TEST_F (GateState, OddValuesInABlobLandInRangeAndNeverAsNaN)
{
    // One blob gathers odd input: NaN and out-of-range numbers, non-numeric text and a choice
    // index past its end. It also has duplicated and unknown ids, a PARAM without an id, an
    // unknown element, an active slot of 7 and a NaN inside the A snapshot.
    restore (gate, blobFromXml ("<STRAKE_STATE stateVersion=\"1\">"
                                "<PARAM id=\"threshold\" value=\"nan\"/><PARAM id=\"range\" value=\"1e300\"/>"
                                "<PARAM id=\"mix\" value=\"-1e300\"/><PARAM id=\"output\" value=\"loud\"/>"
                                "<PARAM id=\"style\" value=\"99\"/><PARAM id=\"hold\" value=\"10\"/><PARAM id=\"hold\" value=\"20\"/>"
                                "<PARAM id=\"attack\" value=\"3\"/><PARAM id=\"attack\" value=\"nan\"/>"
                                "<PARAM id=\"noSuchParameter\" value=\"3\"/><PARAM value=\"3\"/><JUNK id=\"x\"/>"
                                "<AB_COMPARE active=\"7\"><SNAPSHOT><PARAM id=\"ratio\" value=\"nan\"/></SNAPSHOT></AB_COMPARE>"
                                "</STRAKE_STATE>"));

    for (auto* parameter : gate.getParameters())
    {
        const auto v = parameter->getValue();
        // Each normalised value must be finite and within 0 to 1.
        EXPECT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << parameter->getName (50);
    }
    // The expected landings are threshold NaN at -40, range 1e300 at 80, mix -1e300 at 0, style 99
    // at 2 and active 7 at slot 1.
    EXPECT_FLOAT_EQ (plainValue (state, "threshold"), -40.0f);
    EXPECT_FLOAT_EQ (plainValue (state, "range"), 80.0f);
    EXPECT_FLOAT_EQ (plainValue (state, "mix"), 0.0f);
    EXPECT_FLOAT_EQ (plainValue (state, "style"), 2.0f);
    EXPECT_EQ (gate.getABCompare().getActive(), 1);

    gate.getABCompare().switchTo (0);
    // The NaN ratio in A's snapshot lands on 3 once A is live.
    EXPECT_FLOAT_EQ (plainValue (state, "ratio"), 3.0f);
}

TEST_F (GateState, BlobRoundTripIntoAFreshInstance)
{
    gate.getPresetManager().loadPreset (7);
    gate.getABCompare().switchTo (1);
    edit (state, "mix", 55.0f);
    gate.getBypassParameter()->setValueNotifyingHost (1.0f);
    gate.setUiScale (1.25f);

    gate::GateProcessor other;
    restore (other, blobOf (gate));

    // Parameters are compared by index, which relies on both instances listing them in the same
    // order.
    for (int i = 0; i < gate.getParameters().size(); ++i)
        EXPECT_EQ (other.getParameters()[i]->getValue(), gate.getParameters()[i]->getValue()) << i;
    EXPECT_EQ (other.getPresetManager().currentPresetName(), "Metal Chug");
    EXPECT_FLOAT_EQ (other.getUiScale(), 1.25f);
    EXPECT_EQ (other.getABCompare().getActive(), 1);
    // Saving the restored instance must reproduce the original blob byte for byte.
    EXPECT_EQ (blobOf (other), blobOf (gate));
}

TEST (PluginStateBlob, ASecondABCompareChildNeverStaysInTheTree)
{
    TestProduct product;
    restore (product, blobFromXml ("<STRAKE_STATE><PARAM id=\"amount\" value=\"0.9\"/>"
                                   "<AB_COMPARE active=\"0\"><SNAPSHOT><PARAM id=\"amount\" value=\"0.2\"/></SNAPSHOT></AB_COMPARE>"
                                   "<AB_COMPARE active=\"1\"><SNAPSHOT><PARAM id=\"amount\" value=\"0.3\"/></SNAPSHOT></AB_COMPARE>"
                                   "</STRAKE_STATE>"));

    // With two AB_COMPARE children, only the first is used and none is left in the live tree. The
    // saved state holds exactly one, with the first child's contents.
    EXPECT_FALSE (product.getParameterTree().copyState().getChildWithName ("AB_COMPARE").isValid());
    const auto xml = xmlOf (product);
    ASSERT_NE (xml, nullptr);
    int children = 0;
    for (const auto* child : xml->getChildWithTagNameIterator ("AB_COMPARE"))
    {
        juce::ignoreUnused (child);
        ++children;
    }
    EXPECT_EQ (children, 1);
    EXPECT_EQ (singleLine (*xml->getChildByName ("AB_COMPARE")),
               "<AB_COMPARE active=\"0\"><SNAPSHOT><PARAM id=\"amount\" value=\"0.2\"/></SNAPSHOT></AB_COMPARE>");
}
