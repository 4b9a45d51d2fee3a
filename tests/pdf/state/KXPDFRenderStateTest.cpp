// The render state, its stack, graphics-state resources and property lists.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "pdf/ObjectDoc.h"
#include "pdf/interpreter/KXPDFPropertiesCollection.h"
#include "pdf/interpreter/KXPDFRenderStateStack.h"
#include "pdf/state/KXPDFExtGState.h"
#include "pdf/state/KXPDFExtGStateCollection.h"

using kx::test::ObjectDoc;

// A new stack already holds one state, and a push starts as a copy of the top, so the line width 3
// carries into the pushed state.
TEST(KXPDFRenderStateStack, PushPopAndTheEmptyStack) {
    KXPDFRenderStateStack stack;
    ASSERT_EQ(stack.depth(), 1u);
    stack.topRenderingState().setLineWidth(3);
    KXPDFRenderState& pushed = stack.pushRenderingState();
    EXPECT_EQ(pushed.lineWidth(), 3);
    pushed.setLineWidth(5);
    // A reference survives later pushes.
    for (int i = 0; i < 100; ++i) stack.pushRenderingState();
    EXPECT_EQ(pushed.lineWidth(), 5);
    while (stack.depth() > 0) EXPECT_TRUE(stack.popRenderingState());
    EXPECT_FALSE(stack.popRenderingState());
    // Empty: the top and a push both give a fresh default state.
    EXPECT_EQ(stack.topRenderingState().lineWidth(), 1);
    // Another pop on the empty stack does no harm, and a push from empty yields a default state
    // and leaves depth 1.
    stack.popRenderingState();
    EXPECT_EQ(stack.pushRenderingState().lineWidth(), 1);
    EXPECT_EQ(stack.depth(), 1u);
}

// A copied state keeps its own path and clip list: later changes to the original leave b with one
// path element and one clip.
TEST(KXPDFRenderState, CopiesKeepTheirOwnPathAndClips) {
    KXPDFRenderState a;
    a.mutableCgPath().moveTo({1, 2});
    kx::Path clip;
    clip.addRect(kx::Rect(0, 0, 5, 5));
    a.clipState(clip, 1);
    KXPDFRenderState b = a;
    a.setCgPath(kx::Path());
    a.clipState(clip, 2);
    EXPECT_EQ(b.cgPath().elements().size(), 1u);
    EXPECT_EQ(b.clipBezierPaths().size(), 1u);
    EXPECT_EQ(a.clipBezierPaths().size(), 2u);
    // Type 0 and empty paths add nothing.
    a.clipState(clip, 0);
    a.clipState(kx::Path(), 1);
    EXPECT_EQ(a.clipBezierPaths().size(), 2u);
}

// Saved states share the clip paths they were copied with: each keeps its own order and length,
// a copy is the same chain, and a chain longer than the stack is deep goes without a crash.
TEST(KXPDFRenderState, SavedStatesShareTheirClipPaths) {
    kx::Path clip;
    clip.addRect(kx::Rect(0, 0, 5, 5));
    // saved[0] is a default state with no clips; each later entry copies the one before and adds a
    // clip whose type runs 2, 1, 2 for i = 1, 2, 3, so saved[d] holds d clips.
    std::vector<KXPDFRenderState> saved(1);
    for (int i = 1; i <= 3; ++i) {
        saved.push_back(saved.back());
        saved.back().clipState(clip, i % 2 + 1);
    }
    for (size_t depth = 0; depth < saved.size(); ++depth) {
        const kx::ClipPathChain& chain = saved[depth].clipBezierPaths();
        ASSERT_EQ(chain.size(), depth);
        const auto paths = chain.paths();
        ASSERT_EQ(paths.size(), depth);
        for (size_t i = 0; i < depth; ++i) {
            EXPECT_EQ(paths[i]->clipType(), static_cast<int>((i + 1) % 2 + 1));  // first added first
            // Pointer equality: the path at position i is the very object saved[i + 1] added, not
            // a copy.
            EXPECT_EQ(paths[i], saved[i + 1].clipBezierPaths().back());         // one path, shared
        }
    }
    EXPECT_EQ(saved[3].clipBezierPaths().front(), saved[1].clipBezierPaths().back());
    KXPDFRenderState copy = saved[3];
    // A copy compares equal to its source; saved[2] and saved[3] differ, the latter holding one
    // more clip.
    EXPECT_TRUE(copy.clipBezierPaths() == saved[3].clipBezierPaths());
    EXPECT_FALSE(saved[2].clipBezierPaths() == saved[3].clipBezierPaths());

    auto deep = std::make_unique<kx::ClipPathChain>();
    // Null entries are enough to make the chain long; reset() destroys it inside the test so any
    // failure shows here.
    for (int i = 0; i < 2'000'000; ++i) deep->push_back(nullptr);
    EXPECT_EQ(deep->size(), 2'000'000u);
    deep.reset();
}

TEST(KXPDFRenderState, TextMatrixOperations) {
    KXPDFRenderState st;
    // Passing true sets the line matrix too, as the lineMatrix check below shows.
    st.setTextMatrix({2, 0, 0, 2, 10, 20}, true);
    st.translateTextPosition({5, 0});  // in text space: scaled by the matrix
    // tx = 10 + 5 × 2 = 20; only the text matrix moves, so the line matrix keeps tx 10.
    EXPECT_EQ(st.textMatrix(), (kx::AffineTransform{2, 0, 0, 2, 20, 20}));
    EXPECT_EQ(st.lineMatrix(), (kx::AffineTransform{2, 0, 0, 2, 10, 20}));
    st.newLineWithLeading(-14, 3, true);  // TD 3 -14
    // The leading becomes the negated ty, 14; the line matrix moves from (10, 20) by (3, −14)
    // scaled by 2, to (16, −8), and the text matrix is reset to it.
    EXPECT_EQ(st.leading(), 14);
    EXPECT_EQ(st.lineMatrix(), (kx::AffineTransform{2, 0, 0, 2, 16, -8}));
    EXPECT_EQ(st.textMatrix(), st.lineMatrix());
    st.setTextMatrix(kx::AffineTransform::identity(), true);
    st.newLine();
    // newLine steps down by the stored leading from the identity line matrix: ty = 0 − 14.
    EXPECT_EQ(st.lineMatrix(), (kx::AffineTransform{1, 0, 0, 1, 0, -14}));
    EXPECT_FALSE(st.isStateTextClip());
    // The default mode does not clip; modes 4 to 7 are the ones that add glyphs to the clip.
    for (int mode : {4, 5, 6, 7}) {
        st.setTextRenderMode(mode);
        EXPECT_TRUE(st.isStateTextClip()) << mode;
    }
}

// A font size measured through the text matrix: the height a glyph of that size takes under it,
// whatever the matrix turns, mirrors or moves, and nothing of the CTM.
TEST(KXPDFRenderState, FontSizesMeasuredThroughTheTextMatrix) {
    const double turn = std::numbers::pi / 6;
    struct Case {
        const char* name;
        kx::AffineTransform textMatrix;
        double fontSize;
        double measured;
    } cases[] = {
        {"identity", {}, 12, 12},
        {"scaled unevenly", {2, 0, 0, 3, 0, 0}, 10, 30},
        {"moved", {1, 0, 0, 1, 300, -40}, 9, 9},
        {"turned a quarter", {0, 2, -2, 0, 0, 0}, 10, 20},
        {"turned 30 degrees", {std::cos(turn), std::sin(turn), -std::sin(turn), std::cos(turn), 0, 0}, 8, 8},
        {"mirrored", {1, 0, 0, -1, 0, 0}, 12, 12},
        {"negative size", {1, 0, 0, 1, 0, 0}, -12, 12},
        {"slanted", {1, 0, 0.75, 1, 0, 0}, 8, 10},
        {"flattened", {1, 0, 0, 0, 0, 0}, 12, 0},
    };
    // The measured value is |size| times the length of the matrix's second column (c, d): slanted
    // gives √(0.75² + 1²) × 8 = 10, the quarter turn 2 × 10 = 20, and d = 0 with c = 0 gives 0.
    for (const Case& c : cases) {
        KXPDFRenderState st;
        // The CTM scale of 5 must change none of the results.
        st.setCtm(kx::AffineTransform::makeScale(5, 5));
        st.setTextMatrix(c.textMatrix, true);
        EXPECT_NEAR(st.getTransformedFontSize(c.fontSize), c.measured, 1e-9) << c.name;
    }
}

TEST(KXPDFRenderState, BareColourRecordsConvertByComponentCount) {
    KXPDFColor c;
    // The same components are read as gray, RGB or CMYK by the length: gray 255 is white, RGB is
    // red, full cyan as CMYK gives (0, 172, 239), and lengths 2 and 0 give black.
    c.c = {255, 0, 0, 0};
    struct Case {
        int length;
        KXPDFRGB rgb;
    } cases[] = {{1, {255, 255, 255}}, {3, {255, 0, 0}}, {4, {0, 172, 239}}, {2, {0, 0, 0}}, {0, {0, 0, 0}}};
    for (const Case& k : cases) {
        c.length = k.length;
        EXPECT_EQ(KXPDFRenderState::RGBColorForPDFColor(c), k.rgb) << k.length;
    }
}

TEST(KXPDFExtGState, ParsesTheEntriesItKnows) {
    ObjectDoc doc;
    int form = doc.addStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1]", "");
    int image = doc.addStream("/Subtype /Image /Width 1 /Height 1", "");
    int other = doc.addStream("/Subtype /Bogus", "");
    int full = doc.add("<< /LW 2.5 /LC 1 /LJ 2 /ML 4 /D [[3 2] 1] /RI /Perceptual /BM /HardLight /CA 0.3 /ca 0.6 "
                       "/AIS false /op true /OP false /OPM 1 /SA true /TR /Identity /Font [/F1 12] "
                       "/SMask << /S /Alpha /BC [0 1 0.5] /G " + std::to_string(form) + " 0 R >> >>");
    int streamMask = doc.add("<< /SMask " + std::to_string(image) + " 0 R >>");
    int badMask = doc.add("<< /SMask << /S /Luminosity /G " + std::to_string(other) + " 0 R >> /LC 1.5 /D [3 2] >>");
    int namedMask = doc.add("<< /SMask /None /BM 7 >>");
    int fineDash = doc.add("<< /D [[0.5 1.5] 0] >>");

    // Entries are stored under their PDF keys: BM as its numeric code (HardLight is 8), D as only
    // the dash array of [[3 2] 1], TR not at all. The soft-mask dictionary is flattened into
    // SMask- keys, with the group XObject under a key ending in the name given here.
    KXPDFExtGState gs(doc.get(full), "GS1");
    const auto& m = gs.gStateValue();
    EXPECT_EQ(m.at("LW").number(), 2.5);
    EXPECT_EQ(m.at("LC").number(), 1);
    EXPECT_EQ(m.at("LJ").number(), 2);
    EXPECT_EQ(m.at("ML").number(), 4);
    EXPECT_EQ(*m.at("D").numbers(), (std::vector<double>{3, 2}));
    EXPECT_EQ(*m.at("RI").string(), "Perceptual");
    EXPECT_EQ(m.at("BM").number(), 8);
    EXPECT_NEAR(*m.at("CA").number(), 0.3, 1e-6);
    EXPECT_EQ(m.at("AIS").boolean(), false);
    EXPECT_EQ(m.at("op").boolean(), true);
    EXPECT_EQ(m.at("OP").boolean(), false);
    EXPECT_EQ(m.at("OPM").number(), 1);
    EXPECT_EQ(m.at("SA").boolean(), true);
    EXPECT_FALSE(m.count("TR"));
    EXPECT_EQ(*m.at("Font").font(), (KXPDFExtGStateFont{12.0, "F1"}));
    EXPECT_EQ(*m.at("SMask-S").string(), "Alpha");
    EXPECT_EQ(*m.at("SMask-BC").numbers(), (std::vector<double>{0, 1, 0.5}));
    EXPECT_EQ(m.at("SMask-haveSoftMask").boolean(), true);
    ASSERT_TRUE(m.count("SMask-XObject-GS1"));
    EXPECT_EQ(m.at("SMask-XObject-GS1").object()->objectNumber(), form);

    // A soft mask that refers straight to an image stream is kept as the XObject and still counts
    // as a soft mask.
    const KXPDFExtGState gs2(doc.get(streamMask), "GS2");
    const auto& s = gs2.gStateValue();
    EXPECT_EQ(s.at("SMask-XObject-GS2").object()->objectNumber(), image);
    EXPECT_EQ(s.at("SMask-haveSoftMask").boolean(), true);

    // An XObject of an unknown kind is not kept; LC must be an integer; D must hold an array.
    const KXPDFExtGState gs3(doc.get(badMask), "GS3");
    const auto& bad = gs3.gStateValue();
    EXPECT_FALSE(bad.count("SMask-XObject-GS3"));
    EXPECT_EQ(bad.at("SMask-haveSoftMask").boolean(), true);
    EXPECT_FALSE(bad.count("LC"));
    EXPECT_FALSE(bad.count("D"));

    // A named mask such as /None is stored by name and does not count as a soft mask; a numeric BM
    // is refused, as parseBlendMode refuses numbers.
    const KXPDFExtGState gs4(doc.get(namedMask), "GS4");
    const auto& named = gs4.gStateValue();
    EXPECT_EQ(*named.at("SMask-Name").string(), "None");
    EXPECT_EQ(named.at("SMask-haveSoftMask").boolean(), false);
    EXPECT_FALSE(named.count("BM"));

    // Dashes finer than a unit keep their lengths (read as integers, they made a solid line).
    const KXPDFExtGState gs5(doc.get(fineDash), "GS5");
    EXPECT_EQ(*gs5.gStateValue().at("D").numbers(), (std::vector<double>{0.5, 1.5}));
}

// Names match case-sensitively, and Normal and Compatible share 0. In an array the first known
// name wins, and an empty array or one of unknown names gives 0. Any non-name element fails the
// whole array, and bare numbers and strings give no mode.
TEST(KXPDFExtGState, BlendModes) {
    ObjectDoc doc;
    struct Case {
        const char* body;
        std::optional<int> mode;
    } cases[] = {
        {"/Normal", 0},     {"/Compatible", 0},   {"/Multiply", 1},           {"/Screen", 2},
        {"/Overlay", 3},    {"/Darken", 4},       {"/Lighten", 5},            {"/ColorDodge", 6},
        {"/ColorBurn", 7},  {"/HardLight", 8},    {"/SoftLight", 9},          {"/Difference", 10},
        {"/Exclusion", 11}, {"/Hue", 12},         {"/Saturation", 13},        {"/Color", 14},
        {"/Luminosity", 15}, {"/multiply", std::nullopt}, {"/Bogus", std::nullopt},
        {"[/Bogus /Multiply]", 1}, {"[/Bogus]", 0}, {"[]", 0}, {"[/Bogus 3 /Multiply]", std::nullopt},
        {"[/Screen /Multiply]", 2}, {"3", std::nullopt}, {"(Multiply)", std::nullopt},
    };
    std::vector<int> numbers;
    for (const Case& c : cases) numbers.push_back(doc.add(c.body));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(KXPDFExtGState::parseBlendMode(doc.get(numbers[i])), cases[i].mode) << cases[i].body;
}

TEST(KXPDFExtGState, ApplyingChangesOnlyTheFieldsPresent) {
    ObjectDoc doc;
    int onlyFill = doc.add("<< /ca 0.5 >>");
    int lumMask = doc.add("<< /SMask << /S /Luminosity >> >>");
    KXPDFRenderState st;
    st.setLineDashPhase(3);
    KXPDFRenderState before = st;
    // The temporary ExtGState is destroyed at the end of this statement, so the values read later
    // are those setGraphicState copied into the state.
    st.setGraphicState(std::make_shared<KXPDFExtGState>(doc.get(onlyFill), "A").get());
    EXPECT_EQ(st.fillAlpha(), 0.5);
    // Putting the fill alpha back lets the checks below show that a dictionary holding only ca
    // touched nothing else.
    st.setFillAlpha(before.fillAlpha());
    EXPECT_EQ(st.strokeAlpha(), before.strokeAlpha());
    EXPECT_EQ(st.lineWidth(), before.lineWidth());
    EXPECT_EQ(st.blendMode(), before.blendMode());
    st.setGraphicState(nullptr);
    EXPECT_EQ(st.fillAlpha(), 1.0);
    st.setGraphicState(std::make_shared<KXPDFExtGState>(doc.get(lumMask), "B").get());
    // The Luminosity mask subtype gives code 15, the same as the Luminosity blend mode, while the
    // earlier dash phase of 3 is left alone.
    EXPECT_EQ(st.softMaskBlendMode(), 15);
    EXPECT_TRUE(st.haveSoftMask());
    EXPECT_EQ(st.lineDashPhase(), 3);
}

TEST(KXPDFExtGStateCollection, KeepsDictionariesOnly) {
    ObjectDoc doc;
    int stream = doc.addStream("/LW 3", "");
    int dict = doc.add("<< /GS0 << /LW 2 >> /GS1 3 /GS2 " + std::to_string(stream) + " 0 R /GS3 << >> >>");
    KXPDFExtGStateCollection c(doc.get(dict));
    // Only dictionary values are kept, the empty GS3 included; the integer GS1 and the stream GS2
    // are dropped.
    EXPECT_EQ(c.collectObjects().size(), 2u);
    ASSERT_TRUE(c.objectNamed("GS0"));
    EXPECT_EQ(c.objectNamed("GS0")->objectKey(), "GS0");
    EXPECT_FALSE(c.objectNamed("GS1"));
}

TEST(KXPDFPropertiesCollection, KeepsPropertyListsOfTypeOne) {
    ObjectDoc doc;
    int dict = doc.add("<< /P0 << /PropertiesType 1 >> /P1 << /PropertiesType 2 >> /P2 << /MCID 3 >> "
                       "/P3 << /PropertiesType 1.0 >> /P4 7 >>");
    KXPDFPropertiesCollection c(doc.get(dict));
    // Only P0 qualifies: PropertiesType must be present and the integer 1, so 2, a missing entry,
    // the real 1.0 and a non-dictionary are all refused.
    EXPECT_EQ(c.collectObjects().size(), 1u);
    ASSERT_TRUE(c.objectNamed("P0"));
    EXPECT_EQ(c.objectNamed("P0")->type(), 1);
    EXPECT_EQ(c.objectNamed("P0")->objectKey(), "P0");
}
