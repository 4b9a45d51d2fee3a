// PDF functions: evaluation of each type at given inputs, and the objects the factory refuses.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "pdf/ObjectDoc.h"
#include "pdf/color/KXPDFColorSpaceCollection.h"
#include "pdf/function/KXPDFFunction.h"
#include "support/TestSupport.h"

using kx::test::ObjectDoc;

namespace {

// Each case is one evaluation: a label, the inputs and the expected outputs. Only as many outputs
// are checked as are given.
struct EvalCase {
    const char* what;
    std::vector<double> in;
    std::vector<double> out;
};

void expectEvaluates(const KXPDFFunction& f, const std::vector<EvalCase>& cases, double tolerance = 1e-9) {
    for (const EvalCase& c : cases) {
        // Both buffers start zeroed, so inputs not given are 0, and outputs the function does not
        // write stay 0.
        KXPDFFunction::Values in{}, out{};
        std::copy(c.in.begin(), c.in.end(), in.begin());
        f.transformInput(in, out);
        // Only the first c.out.size() outputs are compared, each within the tolerance.
        for (size_t j = 0; j < c.out.size(); ++j) EXPECT_NEAR(out[j], c.out[j], tolerance) << c.what << " output " << j;
    }
}

// A function from one dictionary (and stream data, for sampled and calculator functions).
std::shared_ptr<const KXPDFFunction> functionFrom(const std::string& dict, const std::string* data = nullptr) {
    // With data, the entries become a stream's dictionary, as sampled and calculator functions
    // need; without it they are wrapped in << >>. The result is null when the factory refuses the
    // object.
    ObjectDoc doc;
    int n = data ? doc.addStream(dict, *data) : doc.add("<< " + dict + " >>");
    return KXPDFFunction::FuntionWithObject(doc.get(n));
}

}  // namespace

TEST(KXPDFFunction, ExponentialFunctions) {
    struct Case { const char* dict; std::vector<EvalCase> evals; };
    // Worked numbers: N 2 at 0.25 gives 0.25 squared, 0.0625. With C0 [1 0 0] and C1 [0 0 1], the
    // output at 0.5 is C0 + 0.5 × (C1 - C0) = (0.5, 0, 0.5). An input of -3 is clamped to 0, and
    // an output of 1 is cut to the range top 0.5.
    const Case cases[] = {
        {"/FunctionType 2 /Domain [0 1] /N 1", {{"linear", {0.25}, {0.25}}, {"clamped to the domain", {-3}, {0}}}},
        {"/FunctionType 2 /Domain [0 1] /N 2", {{"squared", {0.25}, {0.0625}}}},
        {"/FunctionType 2 /Domain [0 1] /Range [0 0.5] /N 1", {{"clamped to the range", {1}, {0.5}}}},
        {"/FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1", {{"three outputs", {0.5}, {0.5, 0, 0.5}}}},
        {"/FunctionType 2.0 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 0.5 0 0] /N 1",
         {{"a real FunctionType is truncated", {1}, {1, 0.5, 0, 0}}}},
    };
    for (const Case& c : cases) {
        auto f = functionFrom(c.dict);
        ASSERT_TRUE(f) << c.dict;
        EXPECT_EQ(f->getType(), 2);
        expectEvaluates(*f, c.evals);
    }
}

TEST(KXPDFFunction, StitchingFunctionPicksThePieceAndEncodesTheInput) {
    ObjectDoc doc;
    int first = doc.add("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>");
    int second = doc.add("<< /FunctionType 2 /Domain [0 1] /C0 [10] /C1 [20] /N 1 >>");
    // Bounds [0.5] splits [0 1] into [0, 0.5) and [0.5, 1], and Encode [0 1 0 1] maps each part
    // onto the [0 1] domain of its function. So 0.25 becomes 0.5 for the first function, and 0.75
    // becomes 0.5 for the second, giving 10 + 0.5 × 10 = 15.
    int stitch = doc.add("<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions [" +
                         std::to_string(first) + " 0 R " + std::to_string(second) + " 0 R] >>");
    auto f = KXPDFFunction::FuntionWithObject(doc.get(stitch));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->getType(), 3);
    EXPECT_EQ(f->n_output(), 1);
    // An input of 7 is brought back to 1, the end of the second part, which gives that function's
    // C1 of 20.
    expectEvaluates(*f, {
        {"first piece at 0.5", {0.25}, {0.5}},
        {"the bound itself belongs to the second piece, at 0", {0.5}, {10}},
        {"second piece at 0.5", {0.75}, {15}},
        {"above the domain: the end of the last piece", {7}, {20}},
    });
}

TEST(KXPDFFunction, SampledFunctionsInterpolateTheirTables) {
    struct Case { const char* what; std::string dict; std::string data; std::vector<EvalCase> evals; };
    // With Size [2] the two samples sit at the domain ends, so 0.5 lies halfway between them, and
    // an input below the domain takes the first sample. With two inputs, the centre averages all
    // four samples. Decode maps the lowest sample value to its first number and the highest (15
    // for 4 bits) to its second. Encode [1 1] sends every input to sample index 1.
    const std::vector<Case> cases = {
        {"8 bits, one input", "/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8",
         kx::test::hexBytes("00FF"), {{"midway", {0.5}, {0.5}}, {"end", {1}, {1}}, {"below", {-1}, {0}}}},
        {"two inputs, bilinear", "/FunctionType 0 /Domain [0 1 0 1] /Range [0 1] /Size [2 2] /BitsPerSample 8",
         kx::test::hexBytes("00FFFFFF"), {{"centre", {0.5, 0.5}, {0.75}}, {"corner (1, 0)", {1, 0}, {1}}}},
        {"16 bits, three outputs",
         "/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [2] /BitsPerSample 16",
         kx::test::hexBytes("FFFF00000000" "0000FFFF0000"), {{"red to green", {0.5}, {0.5, 0.5, 0}}}},
        {"4 bits packed, Decode inverts",
         "/FunctionType 0 /Domain [0 1] /Range [0 1] /Decode [1 0] /Size [3] /BitsPerSample 4",
         kx::test::hexBytes("0F50"), {{"first sample 0 decodes to 1", {0}, {1}}, {"second 15 to 0", {0.5}, {0}},
                                      {"third 5 to 2/3", {1}, {1 - 5.0 / 15}}}},
        {"Encode picks the samples", "/FunctionType 0 /Domain [0 1] /Range [0 1] /Encode [1 1] /Size [2] /BitsPerSample 8",
         kx::test::hexBytes("00FF"), {{"always the second", {0}, {1}}}},
    };
    for (const Case& c : cases) {
        auto f = functionFrom(c.dict, &c.data);
        ASSERT_TRUE(f) << c.what;
        EXPECT_EQ(f->getType(), 0);
        expectEvaluates(*f, c.evals, 1e-6);
    }
}

TEST(KXPDFFunction, PostScriptCalculatorFunctionsAreEvaluated) {
    struct Case { const char* what; std::string domain, range, program; std::vector<EvalCase> evals; };
    // Worked for tint to CMYK at 0.5: dup gives 0.5 0.5, 0.2 mul gives 0.5 0.1 and exch gives 0.1
    // 0.5. Each 0 exch then puts a 0 under the top, ending with 0.1 0 0 0.5, and the outputs are
    // read from the bottom of the stack up.
    const std::vector<Case> cases = {
        {"complement", "[0 1]", "[0 1]", "{ 1 exch sub }", {{"", {0.3}, {0.7}}}},
        {"tint to CMYK", "[0 1]", "[0 1 0 1 0 1 0 1]", "{ dup 0.2 mul exch 0 exch 0 exch }",
         {{"", {0.5}, {0.1, 0, 0, 0.5}}}},
        {"ifelse", "[0 1]", "[0 1]", "{ dup 0.5 gt { pop 1 } { 2 mul } ifelse }",
         {{"else branch", {0.25}, {0.5}}, {"then branch", {0.75}, {1}}}},
        {"if without else", "[0 1]", "[0 1]", "{ dup 0.5 lt { 0.5 add } if }", {{"taken", {0.25}, {0.75}}, {"not", {0.6}, {0.6}}}},
        {"nested conditions", "[0 1]", "[0 10]",
         "{ dup 0.5 lt { 0.25 lt { 1 } { 2 } ifelse } { pop 3 } ifelse }",
         {{"", {0.1}, {1}}, {"", {0.3}, {2}}, {"", {0.9}, {3}}}},
        {"roll, index and copy", "[0 1 0 1 0 1]", "[0 1 0 1 0 1]", "{ 3 1 roll }",
         {{"top goes to the bottom", {0.1, 0.2, 0.3}, {0.3, 0.1, 0.2}}}},
        {"index and copy", "[0 1 0 1]", "[0 1 0 1 0 1]", "{ 1 index 2 copy pop pop }",
         {{"", {0.1, 0.2}, {0.1, 0.2, 0.1}}}},
        {"too few results give zeros", "[0 1 0 1]", "[0 1 0 1 0 1 0 1]", "{ 1 index }",
         {{"", {0.1, 0.2}, {0, 0, 0, 0}}}},
        {"integers and conversions", "[0 1]", "[-100 100]", "{ 100 mul cvi 7 idiv 3 mod neg }",
         {{"75 idiv 7 = 10, mod 3 = 1", {0.75}, {-1}}}},
        {"trigonometry in degrees", "[0 360]", "[-1 1 0 360]", "{ dup sin exch 1 1 atan }",
         {{"", {90}, {1, 45}}}},
        {"booleans and bits", "[0 1]", "[0 100]", "{ pop 3 1 bitshift 1 or true false xor { 1 add } if }",
         {{"(3 << 1 | 1) + 1", {0}, {8}}}},
        {"comments and odd spacing", "[0 1]", "[0 1]", "{%comment\n 2\tdiv% more\r}", {{"", {1}, {0.5}}}},
        {"run-time error gives zeros in range", "[0 1]", "[0.2 1]", "{ pop pop }", {{"stack underflow", {0.5}, {0.2}}}},
        {"division by zero gives zeros", "[0 1]", "[0 1]", "{ 0 div }", {{"", {0.5}, {0}}}},
        {"results clamped to the range", "[0 1]", "[0 1]", "{ 5 mul }", {{"", {0.5}, {1}}}},
    };
    // When fewer values are left than Range has pairs, as { 1 index } leaves three for four
    // outputs, every output is 0. A run-time error also gives 0s, which are then raised into the
    // range, so [0.2 1] yields 0.2.
    for (const Case& c : cases) {
        std::string dict = "/FunctionType 4 /Domain " + c.domain + " /Range " + c.range;
        // The program text is the stream's data, and Domain and Range come from each case.
        auto f = functionFrom(dict, &c.program);
        ASSERT_TRUE(f) << c.what;
        EXPECT_EQ(f->getType(), 4);
        SCOPED_TRACE(c.what);
        // Reals of the file are single precision.
        expectEvaluates(*f, c.evals, 1e-6);
    }
}

TEST(KXPDFFunction, IdentityAndDomainLimits) {
    // /Identity as a name, not a dictionary, is a function of type -1 with 32 inputs that copies
    // each input to its output; any other name is refused.
    auto id = KXPDFFunction::FuntionWithObject(ObjectDoc::parse("/Identity"));
    ASSERT_TRUE(id);
    EXPECT_EQ(id->getType(), -1);
    EXPECT_EQ(id->m_input(), 32);
    expectEvaluates(*id, {{"copies", {0.1, 0.9}, {0.1, 0.9}}});
    EXPECT_FALSE(KXPDFFunction::FuntionWithObject(ObjectDoc::parse("/Other")));

    // 65 numbers of Domain give 32 inputs (the odd one is ignored); the calculator leaves them all on
    // the stack and the single output is the last input.
    std::string domain;
    // Alternating 0 and 1 over 65 entries ends with a lone 0, which forms no pair.
    for (int i = 0; i < 65; ++i) domain += i % 2 ? "1 " : "0 ";
    std::string program = "{ }";
    auto f = functionFrom("/FunctionType 4 /Domain [" + domain + "] /Range [0 1]", &program);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->m_input(), 32);
    KXPDFFunction::Values in{}, out{};
    // Only the last of the 32 inputs is set. The empty program leaves all 32 on the stack, and the
    // one output, 0.4, comes from the top.
    in[31] = 0.4;
    f->transformInput(in, out);
    EXPECT_DOUBLE_EQ(out[0], 0.4);
}

TEST(KXPDFFunction, FactoryRefusesWhatItCannotParse) {
    std::string longDomain, longC0;
    // 66 Domain numbers would be 33 inputs, one more than the 32 the identity shows, and 33
    // entries make C0 and C1 too long for the output slots.
    for (int i = 0; i < 66; ++i) longDomain += "0 ";
    for (int i = 0; i < 33; ++i) longC0 += "0 ";
    struct Case { const char* what; std::string dict; std::string data; bool stream; };
    // Size [4] with two outputs at 8 bits needs 8 bytes, and the table below has 7. A sampled
    // function given as a plain dictionary has no table at all. A stitching function needs one
    // Bounds value fewer than it has Functions, and every piece must itself parse.
    const std::vector<Case> cases = {
        {"FunctionType 1", "/FunctionType 1 /Domain [0 1]", "", false},
        {"no FunctionType", "/Domain [0 1] /N 1", "", false},
        {"exponential with two inputs", "/FunctionType 2 /Domain [0 1 0 1] /N 1", "", false},
        {"exponential without N", "/FunctionType 2 /Domain [0 1]", "", false},
        {"C0 longer than the output slots", "/FunctionType 2 /Domain [0 1] /N 1 /C0 [" + longC0 + "] /C1 [" + longC0 + "]", "", false},
        {"C1 of another length than C0", "/FunctionType 2 /Domain [0 1] /N 1 /C0 [0 0] /C1 [1]", "", false},
        {"Domain of 66 numbers", "/FunctionType 2 /Domain [" + longDomain + "] /N 1", "", false},
        {"a Domain entry that is not a number", "/FunctionType 2 /Domain [0 /One] /N 1", "", false},
        {"stitching with Bounds of the wrong length",
         "/FunctionType 3 /Domain [0 1] /Bounds [0.2 0.4] /Encode [0 1] /Functions [<< /FunctionType 2 /Domain [0 1] /N 1 >>]", "", false},
        {"stitching without functions", "/FunctionType 3 /Domain [0 1] /Bounds [] /Encode [] /Functions []", "", false},
        {"stitching over a broken function",
         "/FunctionType 3 /Domain [0 1] /Bounds [] /Encode [0 1] /Functions [<< /FunctionType 2 /Domain [0 1] >>]", "", false},
        {"sampled Size 0", "/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [0] /BitsPerSample 8", "\xff", true},
        {"sampled Size negative", "/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [-2] /BitsPerSample 8", "\xff", true},
        {"sampled table shorter than its Size", "/FunctionType 0 /Domain [0 1] /Range [0 1 0 1] /Size [4] /BitsPerSample 8",
         "\x01\x02\x03\x04\x05\x06\x07", true},
        {"sampled without Range", "/FunctionType 0 /Domain [0 1] /Size [2] /BitsPerSample 8", "\x00\xff", true},
        {"sampled BitsPerSample 0", "/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 0", "\x00\xff", true},
        {"sampled as a dictionary", "/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8", "", false},
        {"calculator with an unknown operator", "/FunctionType 4 /Domain [0 1] /Range [0 1]", "{ 1 frobnicate }", true},
        {"calculator without its closing brace", "/FunctionType 4 /Domain [0 1] /Range [0 1]", "{ 1 add", true},
        {"calculator procedure without if", "/FunctionType 4 /Domain [0 1] /Range [0 1]", "{ true { 1 } }", true},
        {"calculator text after the procedure", "/FunctionType 4 /Domain [0 1] /Range [0 1]", "{ 1 } 2", true},
        {"calculator without Range", "/FunctionType 4 /Domain [0 1]", "{ 1 }", true},
    };
    for (const Case& c : cases) {
        ObjectDoc doc;
        // Each case is a stream or a dictionary by its flag, because the calculator and most
        // sampled cases need their data.
        int n = c.stream ? doc.addStream(c.dict, c.data) : doc.add("<< " + c.dict + " >>");
        EXPECT_FALSE(KXPDFFunction::FuntionWithObject(doc.get(n))) << c.what;
    }
}

TEST(KXPDFFunction, StitchingThatContainsItselfOrNestsTooDeepIsRefused) {
    ObjectDoc doc;
    // The number is reserved first so that the dictionary stored under it can refer to itself.
    int self = doc.reserve();
    doc.set(self, "<< /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [0 1] /Functions [" + std::to_string(self) +
                      " 0 R] >>");
    EXPECT_FALSE(KXPDFFunction::FuntionWithObject(doc.get(self)));

    // A chain of 20 stitching functions over one exponential function.
    ObjectDoc chain;
    int inner = chain.add("<< /FunctionType 2 /Domain [0 1] /N 1 >>");
    int shallow = 0;
    // Each level wraps the one before it, so inner ends as the twentieth stitching function over
    // the exponential, and shallow is the third.
    for (int i = 0; i < 20; ++i) {
        inner = chain.add("<< /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [0 1] /Functions [" +
                          std::to_string(inner) + " 0 R] >>");
        if (i == 2) shallow = inner;
    }
    EXPECT_FALSE(KXPDFFunction::FuntionWithObject(chain.get(inner)));
    auto ok = KXPDFFunction::FuntionWithObject(chain.get(shallow));
    ASSERT_TRUE(ok) << "a few levels are fine";
    // Single-piece stitching with Encode [0 1], over an exponential of N 1 with default
    // coefficients, passes 0.3 through every level unchanged.
    expectEvaluates(*ok, {{"", {0.3}, {0.3}}});

    // Shared sub-functions cannot multiply the work: 12 levels of 1024 references to the level below.
    ObjectDoc wide;
    int level = wide.add("<< /FunctionType 2 /Domain [0 1] /N 1 >>");
    // Each level refers to the one below 1024 times, with 1023 increasing Bounds and 1024 Encode
    // pairs, the lengths that 1024 functions call for.
    for (int i = 0; i < 12; ++i) {
        std::string refs, bounds, encode;
        for (int k = 0; k < 1024; ++k) {
            refs += std::to_string(level) + " 0 R ";
            if (k) bounds += std::to_string(k / 1024.0) + " ";
            encode += "0 1 ";
        }
        level = wide.add("<< /FunctionType 3 /Domain [0 1] /Bounds [" + bounds + "] /Encode [" + encode +
                         "] /Functions [" + refs + "] >>");
    }
    EXPECT_FALSE(KXPDFFunction::FuntionWithObject(wide.get(level)));
}

// Colour spaces and shadings name the same function object again and again; a thousand Separation
// spaces over one tint table of a million samples each built and held their own copy (42 s, 22 GB).
// A sampled or calculator function object is built once per document.
TEST(KXPDFFunction, AFunctionObjectIsBuiltOncePerDocument) {
    kx::test::PDFBuilder b;
    // Four 8-bit outputs for each of 4096 samples make 16384 bytes, all of the same value.
    std::string table(4 * 4096, '\x40');
    int sampled = b.addStream("/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] /Size [4096] "
                              "/BitsPerSample 8",
                              table);
    // twin has the same dictionary and data as sampled but its own object number.
    int twin = b.addStream("/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] /Size [4096] "
                           "/BitsPerSample 8",
                           table);
    int calculator = b.addStream("/FunctionType 4 /Domain [0 1] /Range [0 1]", "{ 2 mul }");
    // Five bytes of data for a table of 4096 samples is too short, so this function is refused.
    int broken = b.addStream("/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [4096] /BitsPerSample 8", "short");
    std::string spaces;
    for (int i = 0; i < 1000; ++i)
        spaces += "/C" + std::to_string(i) + " [/Separation /S" + std::to_string(i) + " /DeviceCMYK " +
                  std::to_string(sampled) + " 0 R] ";
    int dict = b.add("<< " + spaces + ">>");
    b.addPage("", "<< >>");
    const std::string bytes = b.build();
    // Two documents opened from the same bytes have the same object numbers, so any sharing
    // between them would show as equal pointers.
    auto doc = kx::PDFDocument::openFromMemory(bytes), other = kx::PDFDocument::openFromMemory(bytes);
    ASSERT_TRUE(doc && other);

    auto first = KXPDFFunction::FuntionWithObject(doc->object(sampled));
    ASSERT_TRUE(first);
    // Asking again for the same object of the same document returns the very same shared function.
    EXPECT_EQ(KXPDFFunction::FuntionWithObject(doc->object(sampled)), first);
    EXPECT_NE(KXPDFFunction::FuntionWithObject(doc->object(twin)), first) << "another object, its own function";
    EXPECT_NE(KXPDFFunction::FuntionWithObject(other->object(sampled)), first) << "another document, its own";
    auto program = KXPDFFunction::FuntionWithObject(doc->object(calculator));
    ASSERT_TRUE(program);
    EXPECT_EQ(KXPDFFunction::FuntionWithObject(doc->object(calculator)), program);
    EXPECT_FALSE(KXPDFFunction::FuntionWithObject(doc->object(broken)));
    // A refused object is refused again on the next request, not served as a built function.
    EXPECT_FALSE(KXPDFFunction::FuntionWithObject(doc->object(broken))) << "refused again";

    // A thousand spaces over the function: built once, in a moment.
    const auto start = std::chrono::steady_clock::now();
    // Each of the thousand Separation spaces, /C0 to /C999, names the sampled object, and all of
    // them must come out as colour spaces.
    KXPDFColorSpaceCollection collection(doc->object(dict));
    EXPECT_EQ(collection.colorSpaces().size(), 1000u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kx::test::hangLimit(0.05));
    // The function built first still evaluates: every output is the sample value 0x40 divided by
    // 255.
    expectEvaluates(*first, {{"a sample", {0.5}, {0x40 / 255.0, 0x40 / 255.0, 0x40 / 255.0, 0x40 / 255.0}}}, 1e-6);
}
