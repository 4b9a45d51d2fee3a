// The streaming XML writer: declaration, layout, namespace bindings, escaping, misuse and the file.

#include <gtest/gtest.h>

#include <functional>

#include "ooxml/KXOpenXMLNameSpace.h"
#include "ooxml/XMLFileWriter.h"
#include "platform/FileSystem.h"
#include "support/TestSupport.h"

namespace {

const std::string W(KXOpenXMLNameSpace::nameSpace_w());
const std::string R(KXOpenXMLNameSpace::nameSpace_r());

// Every file the tests write goes under the shared test temp folder, so a run leaves nothing
// beside the sources.
std::string tempPath(const std::string& name) { return kx::pathJoin(kx::test::tempDir(), name); }

// Runs the body on a writer over a fresh file and returns what the file holds afterwards. The body
// also runs on a writer in memory, which must give the same bytes.
std::string written(const std::function<void(XMLFileWriter&)>& body) {
    // Static, so each call in the test binary gets its own name (writer-1.xml, writer-2.xml, …)
    // and never reads back bytes from an earlier case.
    static int counter = 0;
    std::string path = tempPath("writer-" + std::to_string(++counter) + ".xml");
    auto writer = XMLFileWriter::initWithPath(path);
    // EXPECT rather than ASSERT because gtest allows ASSERT only in functions returning void; the
    // empty string returned then fails the caller's comparison as well.
    EXPECT_TRUE(writer);
    if (!writer) return {};
    body(*writer);
    // The file is closed before it is read so that bytes still buffered by the writer are in it.
    writer->closeFile();
    // A file that cannot be read turns into a visible mismatch instead of an empty optional.
    std::string inFile = kx::readFile(path).value_or("<unreadable>");

    // The body runs a second time on a fresh writer, so any state it touches outside the writer
    // changes twice; the fragment test doubles its replay count for this reason.
    auto memory = XMLFileWriter::initInMemory();
    body(*memory);
    memory->closeFile();
    EXPECT_EQ(memory->toString(), inFile) << "the writer in memory differs from the file";
    return inFile;
}

// The reason of the XMLWriterException that the call throws ("" when it throws none).
std::string misuse(const std::function<void(XMLFileWriter&)>& body) {
    // The exceptions under test are thrown before any output is needed, so a writer with no
    // destination is enough.
    XMLFileWriter writer;  // no file needed to see the exceptions
    try {
        body(writer);
    } catch (const XMLWriterException& e) {
        EXPECT_EQ(XMLWriterException::name(), "XMLWriterException");
        return e.reason();
    }
    // An empty reason means the body threw nothing; the balanced case in the misuse test expects
    // exactly this.
    return "";
}

}  // namespace

TEST(XMLFileWriter, DeclarationOnceAtTheStart) {
    // The declaration has no line break before it, unlike elements, and lists version, encoding
    // and standalone in that order, with a space before "?>".
    EXPECT_EQ(written([](XMLFileWriter& w) { w.writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes"); }),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>");
    // With no arguments only the version, 1.0, is written.
    EXPECT_EQ(written([](XMLFileWriter& w) { w.writeStartDocument(); }), "<?xml version=\"1.0\" ?>");
    EXPECT_EQ(written([](XMLFileWriter& w) { w.writeStartDocumentWithEncodingAndVersion("UTF-8", "1.1"); }),
              "<?xml version=\"1.1\" encoding=\"UTF-8\" ?>");

    // Written by hand rather than through written(), because the exception would escape the body
    // there.
    std::string path = tempPath("declared-twice.xml");
    auto writer = XMLFileWriter::initWithPath(path);
    ASSERT_TRUE(writer);
    writer->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
    EXPECT_EQ(writer->encoding(), "UTF-8");
    try {
        writer->writeStartDocument();
        FAIL() << "a second declaration must throw";
    } catch (const XMLWriterException& e) {
        EXPECT_EQ(e.reason(), "Document has already been started");
    }
    // Anything written counts, not only a declaration.
    EXPECT_EQ(misuse([](XMLFileWriter& w) {
                  w.writeStartElement("a");
                  w.writeStartDocument();
              }),
              "Document has already been started");
}

TEST(XMLFileWriter, LayoutOfNestedElements) {
    struct Case {
        const char* what;
        std::function<void(XMLFileWriter&)> body;
        const char* want;
    };
    const Case cases[] = {
        {"an element with no content closes as an empty-element tag",
         [](XMLFileWriter& w) {
             // Ending with no name and no content folds the still-open start tag into "<a/>".
             w.writeStartElement("a");
             w.writeEndElement();
         },
         "\n<a/>"},
        {"the named end closes the start tag and ends on the same line",
         [](XMLFileWriter& w) {
             // Ending by name always gives a separate end tag, even with nothing between the tags.
             w.writeStartElement("a");
             w.writeEndElement("a");
         },
         "\n<a></a>"},
        {"the end tag follows text directly",
         [](XMLFileWriter& w) {
             w.writeStartElement("t");
             // Text is escaped: "<" becomes "&lt;".
             w.writeCharacters("1 < 2");
             w.writeEndElement();
         },
         "\n<t>1 &lt; 2</t>"},
        {"after a child the end tag goes on a new line, one level less indented",
         [](XMLFileWriter& w) {
             // Trace: a gives "\n<a"; b closes it with ">" and adds "\n\t<b"; c adds "\n\t\t<c
             // k="v""; the unnamed end makes it "/>"; d is "\n\t\t<d/>"; ending b, which has a
             // child, gives "\n\t</b>", and ending a gives "\n</a>".
             w.writeStartElement("a");
             w.writeStartElement("b");
             w.writeStartElement("c");
             w.writeAttribute("k", "v");
             w.writeEndElement();
             w.writeEmptyElement("d");
             w.writeEndElement();
             w.writeEndElement();
         },
         "\n<a>\n\t<b>\n\t\t<c k=\"v\"/>\n\t\t<d/>\n\t</b>\n</a>"},
        {"without automatic empty elements a start and end tag pair is written",
         [](XMLFileWriter& w) {
             // With this off, an unnamed end writes "<a></a>" just as a named end does.
             w.setAutomaticEmptyElements(false);
             w.writeStartElement("a");
             w.writeEndElement();
         },
         "\n<a></a>"},
        {"layout strings can be changed",
         [](XMLFileWriter& w) {
             // The line break string also goes before the first element, which is why the output
             // starts with "\r\n".
             w.setIndentation("  ");
             w.setLineBreak("\r\n");
             w.writeStartElement("a");
             w.writeStartElement("b");
             w.writeEndElement();
             w.writeEndElement();
         },
         "\r\n<a>\r\n  <b/>\r\n</a>"},
        {"comments, processing instructions and CDATA are written as given",
         [](XMLFileWriter& w) {
             w.writeStartElement("a");
             // Comments, processing instructions and CDATA go in unescaped and on the same line,
             // so "&" and "<" survive.
             w.writeComment(" x & y ");
             w.writeProcessingInstruction("pi", "a<b");
             w.writeCData("<&>");
             w.writeEndElement();
         },
         "\n<a><!-- x & y --><?pi a<b?><![CDATA[<&>]]></a>"},
        {"raw markup closes the open start tag and goes in as given",
         [](XMLFileWriter& w) {
             w.writeStartElement("a");
             w.writeAttribute("k", "v");
             // Raw markup is neither escaped nor indented, and the end tag after it stays on the
             // same line.
             w.writeRaw("<b x=\"1\"/><b>&amp;</b>");
             w.writeEndElement();
         },
         "\n<a k=\"v\"><b x=\"1\"/><b>&amp;</b></a>"},
        {"the end of the document closes every open element",
         [](XMLFileWriter& w) {
             w.writeStartElement("a");
             w.writeStartElement("b");
             w.writeStartElement("c");
             // The innermost open element ends as "<c/>", the outer ones with end tags on their
             // own lines.
             w.writeEndDocument();
             // Nothing appears after the end of the document, on the file writer or the one in
             // memory.
             w.writeStartElement("after");  // the file is closed: goes nowhere
         },
         "\n<a>\n\t<b>\n\t\t<c/>\n\t</b>\n</a>"},
    };
    // The case description is the failure message, since the cases are otherwise indistinguishable
    // in the output.
    for (const Case& c : cases) EXPECT_EQ(written(c.body), c.want) << c.what;
}

TEST(XMLFileWriter, ElementsThatHoldOneThing) {
    struct Case {
        const char* what;
        std::function<void(XMLFileWriter&)> body;
        std::string want;
    };
    const Case cases[] = {
        {"attributes in no namespace, in the order given, on an empty-element tag",
         [](XMLFileWriter& w) {
             // The binding is pending until the next start element, so xmlns:w lands on w:r; sz
             // inside it uses the prefix without declaring it again.
             w.setPrefix("w", W);
             w.writeStartElementWithNamespace(W, "r");
             // Attributes keep the order given (b before a), not a sorted order, and their values
             // are escaped.
             w.writeEmptyElementWithAttributes(W, "sz", {{"b", "2"}, {"a", std::string("1 & 1")}});
             w.writeEndElement();
         },
         "\n<w:r xmlns:w=\"" + W + "\">\n\t<w:sz b=\"2\" a=\"1 &amp; 1\"/>\n</w:r>"},
        {"no attributes and no namespace", [](XMLFileWriter& w) { w.writeEmptyElementWithAttributes({}, "br", {}); },
         "\n<br/>"},
        {"text, escaped, ends on its line", [](XMLFileWriter& w) { w.writeDataElement({}, "Company", "A < B"); },
         "\n<Company>A &lt; B</Company>"},
        {"empty text still gives an end tag", [](XMLFileWriter& w) { w.writeDataElement({}, "Company", ""); },
         "\n<Company></Company>"},
        {"the val attribute takes the element's namespace",
         [](XMLFileWriter& w) {
             w.setPrefix("w", W);
             // The pending xmlns:w comes before w:val on the same empty-element tag.
             w.writeValElement(W, "jc", "left");
         },
         "\n<w:jc xmlns:w=\"" + W + "\" w:val=\"left\"/>"},
        {"a val element in no namespace", [](XMLFileWriter& w) { w.writeValElement({}, "b", "1"); },
         "\n<b val=\"1\"/>"},
    };
    for (const Case& c : cases) EXPECT_EQ(written(c.body), c.want) << c.what;
}

TEST(XMLFileWriter, PrefixBindingsAreDeclaredOnTheNextStartElementAndEndWithIt) {
    std::string out = written([](XMLFileWriter& w) {
        w.writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
        // Both pending bindings are declared on the next start element, in the order they were
        // set.
        w.setPrefix("w", W);
        w.setPrefix("r", R);
        w.writeStartElementWithNamespace(W, "document");
        // The xml namespace needs no binding: the writer already knows its prefix, which is also
        // why setPrefix("xml", …) throws in the misuse test.
        w.writeAttributeWithNamespace("http://www.w3.org/XML/1998/namespace", "space", "preserve");
        EXPECT_EQ(w.getPrefix(W), "w");
        EXPECT_EQ(w.getNamespaceURI("r"), R);
        // A pending default namespace makes inner unprefixed and gets xmlns="urn:inner" on its
        // start tag.
        w.setDefaultNamespace("urn:inner");
        w.writeStartElementWithNamespace("urn:inner", "inner");
        // The r binding was declared on the document element and is still in scope, so the
        // attribute takes r:.
        w.writeAttributeWithNamespace(R, "id", "rId1");
        w.writeAttributeWithNamespace("urn:inner", "plain", "1");  // default namespace: no prefix
        w.writeEndElementWithNamespace("urn:inner", "inner");
        // The default namespace was declared on inner, so ending inner ends the binding.
        EXPECT_FALSE(w.getPrefix("urn:inner").has_value());  // ended with its element
        // w is still in scope here, so body gets the prefix with no new declaration.
        w.writeEmptyElementWithNamespace(W, "body");
        w.writeEndElement();
        // Ending the document element ends the w binding too.
        EXPECT_FALSE(w.getPrefix(W).has_value());
    });
    EXPECT_EQ(out,
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>"
              "\n<w:document xmlns:w=\"" + W + "\" xmlns:r=\"" + R + "\" xml:space=\"preserve\">"
              "\n\t<inner xmlns=\"urn:inner\" r:id=\"rId1\" plain=\"1\"></inner>"
              "\n\t<w:body/>"
              "\n</w:document>");

    // writeNamespace declares on the open start tag, for that element only.
    EXPECT_EQ(written([](XMLFileWriter& w) {
                  w.writeStartElement("a");
                  // Declared straight onto the open start tag of a; b inside it then uses x:
                  // without declaring it again.
                  w.writeNamespace("x", "urn:x");
                  w.writeStartElementWithNamespace("urn:x", "b");
                  w.writeEndElement();
                  w.writeEndElement();
                  // The binding lasts only as long as a, so it is gone once a ends.
                  EXPECT_FALSE(w.getPrefix("urn:x").has_value());
              }),
              "\n<a xmlns:x=\"urn:x\">\n\t<x:b/>\n</a>");
    // writeDefaultNamespace the same with no prefix: the element and the ones inside it are in it.
    EXPECT_EQ(written([](XMLFileWriter& w) {
                  w.writeStartElement("a");
                  w.writeDefaultNamespace("urn:d");
                  w.writeStartElementWithNamespace("urn:d", "b");
                  w.writeEndElement();
                  w.writeEndElement();
                  // The default namespace is looked up under the empty prefix; it ended with a.
                  EXPECT_FALSE(w.getNamespaceURI("").has_value());
              }),
              "\n<a xmlns=\"urn:d\">\n\t<b/>\n</a>");

    // A URI may be bound again once its first binding has ended.
    EXPECT_EQ(written([](XMLFileWriter& w) {
                  w.writeStartElement("root");
                  w.setPrefix("p", "urn:p");
                  w.writeStartElementWithNamespace("urn:p", "one");
                  w.writeEndElement();
                  // urn:p may take a new prefix here only because its binding with p ended with
                  // one; the misuse test shows the same call throwing while a binding is pending
                  // or in scope.
                  w.setPrefix("q", "urn:p");
                  w.writeStartElementWithNamespace("urn:p", "two");
                  w.writeEndElement();
                  w.writeEndElement();
              }),
              "\n<root>\n\t<p:one xmlns:p=\"urn:p\"/>\n\t<q:two xmlns:q=\"urn:p\"/>\n</root>");
}

TEST(XMLFileWriter, MisuseThrowsWithItsReason) {
    struct Case {
        std::function<void(XMLFileWriter&)> body;
        const char* reason;
    };
    const Case cases[] = {
        {[](XMLFileWriter& w) { w.writeAttribute("a", "b"); }, "No open start element"},
        {[](XMLFileWriter& w) {
             w.writeStartElement("a");
             w.writeCharacters("text");
             // Text closes the start tag, so an attribute after it is refused.
             w.writeAttribute("k", "v");
         },
         "No open start element"},
        {[](XMLFileWriter& w) {
             w.writeStartElement("a");
             w.writeEmptyElement("b");
             // An empty element is closed at once, and the start tag of a was closed by it.
             w.writeAttribute("k", "v");  // an empty element takes no attributes
         },
         "No open start element"},
        {[](XMLFileWriter& w) { w.writeNamespace("x", "urn:x"); }, "No open start element"},
        {[](XMLFileWriter& w) { w.writeDefaultNamespace("urn:x"); }, "No open start element"},
        {[](XMLFileWriter& w) { w.setPrefix("x", std::nullopt); }, "Namespace cannot be NULL"},
        {[](XMLFileWriter& w) { w.setPrefix(std::nullopt, "urn:x"); }, "Prefix cannot be NULL"},
        {[](XMLFileWriter& w) {
             w.setPrefix("a", "urn:x");
             // A URI may have only one pending binding, whatever the prefix.
             w.setPrefix("b", "urn:x");
         },
         "Name namespace urn:x has already been set"},
        {[](XMLFileWriter& w) {
             w.setPrefix("w", W);
             w.writeStartElementWithNamespace(W, "document");
             // A URI still in scope from an open element cannot be bound again under another
             // prefix.
             w.setPrefix("w2", W);  // still in scope
         },
         "Name namespace http://schemas.openxmlformats.org/wordprocessingml/2006/main has already been set"},
        {[](XMLFileWriter& w) {
             w.setPrefix("a", "urn:x");
             // A prefix can't be moved to another URI while its first binding holds.
             w.setPrefix("a", "urn:y");
         },
         "Prefix a has already been set"},
        {[](XMLFileWriter& w) { w.setPrefix("xml", "urn:y"); }, "Prefix xml has already been set"},
        {[](XMLFileWriter& w) {
             w.setDefaultNamespace("urn:x");
             // At most one pending default namespace.
             w.setDefaultNamespace("urn:y");
         },
         "Default namespace has already been set"},
        {[](XMLFileWriter& w) { w.writeStartElementWithNamespace("urn:none", "a"); },
         "Unknown namespace URI urn:none"},
        {[](XMLFileWriter& w) { w.writeEmptyElementWithNamespace("urn:none", "a"); },
         "Unknown namespace URI urn:none"},
        {[](XMLFileWriter& w) {
             w.writeStartElement("a");
             w.writeAttributeWithNamespace("urn:none", "k", "v");
         },
         "Unknown namespace URI urn:none"},
        {[](XMLFileWriter& w) {
             w.writeStartElement("a");
             w.writeEndElementWithNamespace("urn:none", "a");
         },
         "Unknown namespace URI urn:none"},
        {[](XMLFileWriter& w) { w.writeEndElement(); }, "Cannot write more end elements than start elements."},
        {[](XMLFileWriter& w) {
             w.writeStartElement("a");
             w.writeEndElement("a");
             w.writeEndElement("a");
         },
         "Cannot write more end elements than start elements."},
        {[](XMLFileWriter& w) {
             // A balanced pair throws nothing, so misuse gives "".
             w.writeStartElement("a");
             w.writeEndElement();
         },
         ""},
    };
    // Each reason string is unique enough to identify its case.
    for (const Case& c : cases) EXPECT_EQ(misuse(c.body), c.reason);
}

TEST(XMLFileWriter, EscapingOfTextAndAttributeValues) {
    struct Case {
        const char* what;
        std::u16string input;
        // Tab, line feed and carriage return stay literal in text but become character references
        // in attribute values; other characters are escaped the same way in both.
        const char* text;       // as element content
        const char* attribute;  // as an attribute value
    };
    const Case cases[] = {
        {"markup characters", u"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c'", "a&lt;b&gt;&amp;&quot;c'"},
        {"tab, line feed and carriage return", u"a\tb\nc\rd", "a\tb\nc\rd", "a&#9;b&#10;c&#13;d"},
        {"other C0 controls are dropped", u"a\x01\x08\x0B\x0C\x1F" u"b", "ab", "ab"},
        {"a surrogate pair becomes one four-byte character", u"x\U0001F600y", "x\xF0\x9F\x98\x80y",
         "x\xF0\x9F\x98\x80y"},
        {"lone surrogates are dropped", std::u16string(u"a") + char16_t(0xD83D) + u"b" + char16_t(0xDE00) + u"c",
         "abc", "abc"},
        {"U+FFFE and U+FFFF are dropped, U+FFFD stays", u"a\uFFFE\uFFFF\uFFFD", "a\xEF\xBF\xBD", "a\xEF\xBF\xBD"},
        {"other characters pass", u"\u00E9\u4E2D\uE000", "\xC3\xA9\xE4\xB8\xAD\xEE\x80\x80",
         "\xC3\xA9\xE4\xB8\xAD\xEE\x80\x80"},
        {"empty", u"", "", ""},
    };
    // Each input goes through both the attribute and the text, so one output checks both escaping
    // rules.
    for (const Case& c : cases) {
        std::string utf16Text = written([&](XMLFileWriter& w) {
            w.writeStartElement("t");
            w.writeAttribute("v", std::u16string_view(c.input));
            w.writeCharacters(std::u16string_view(c.input));
            w.writeEndElement();
        });
        std::string want = std::string("\n<t v=\"") + c.attribute + "\">" + c.text + "</t>";
        // Empty text still counts as content, so the element ends with an end tag, not "/>".
        if (c.input.empty()) want = "\n<t v=\"\"></t>";
        EXPECT_EQ(utf16Text, want) << c.what << " (UTF-16)";
    }
    // UTF-8 input follows the same rules; invalid bytes become U+FFFD.
    struct Utf8Case {
        std::string input;
        const char* text;
        const char* attribute;
    };
    // These mirror the UTF-16 rules: the tab kept in text but referenced in the attribute, dropped
    // characters and a four-byte character kept, and a byte that is not valid UTF-8 replaced by
    // U+FFFD.
    const Utf8Case utf8Cases[] = {
        {"a<b\t&\"", "a&lt;b\t&amp;&quot;", "a&lt;b&#9;&amp;&quot;"},
        {"\x01x\xF0\x9F\x98\x80\xEF\xBF\xBE", "x\xF0\x9F\x98\x80", "x\xF0\x9F\x98\x80"},
        {"ok\xFF", "ok\xEF\xBF\xBD", "ok\xEF\xBF\xBD"},
    };
    for (const Utf8Case& c : utf8Cases) {
        std::string out = written([&](XMLFileWriter& w) {
            w.writeStartElement("t");
            w.writeAttribute("v", std::string_view(c.input));
            w.writeCharacters(std::string_view(c.input));
            w.writeEndElement();
        });
        EXPECT_EQ(out, std::string("\n<t v=\"") + c.attribute + "\">" + c.text + "</t>") << c.input;
    }
}

TEST(XMLFileWriter, StreamsThroughItsBufferAndReportsTheFile) {
    // More than the buffer holds: the bytes are the same as when written piece by piece.
    std::string expected = "\n<list>";
    // The expected output is built by concatenation, independently of the writer, with each é
    // already in UTF-8.
    for (int i = 0; i < 20000; ++i)
        expected += "\n\t<item n=\"" + std::to_string(i) + "\">\xC3\xA9t\xC3\xA9 &amp; hiver</item>";
    expected += "\n</list>";
    std::string out = written([&](XMLFileWriter& w) {
        w.writeStartElement("list");
        for (int i = 0; i < 20000; ++i) {
            w.writeStartElement("item");
            w.writeAttribute("n", std::to_string(i));
            w.writeCharacters(u"\u00E9t\u00E9 & hiver");
            w.writeEndElement();
        }
        w.writeEndElement();
    });
    // EXPECT_TRUE on the comparison keeps a failure from printing both strings of about a
    // megabyte.
    EXPECT_TRUE(out == expected) << "the streamed list differs";

    // The file takes the part in pieces of the buffer: the 120,000 fragments of that list reach it in
    // a few dozen writes, not in a system call each, while what the writer holds stays bounded.
    {
        auto w = XMLFileWriter::initWithPath(tempPath("batched.xml"));
        ASSERT_TRUE(w);
        w->writeStartElement("list");
        for (int i = 0; i < 20000; ++i) {
            w->writeStartElement("item");
            w->writeAttribute("n", std::to_string(i));
            w->writeCharacters(u"\u00E9t\u00E9 & hiver");
            w->writeEndElement();
        }
        w->writeEndElement();
        // The fragment mark carries the count of flushes to the file so far, which is the only way
        // the test reads it.
        const std::uint64_t writes = w->beginFragment().flushes;
        // The bounds bracket the count of buffer-sized writes for this output: fewer would mean
        // the whole part was held, more that it was written piece by piece.
        EXPECT_GE(writes, 10u) << "the part was held in memory, not streamed";
        EXPECT_LE(writes, 40u) << "the part was written a fragment at a time";
        w->closeFile();
    }

    // toString flushes what is buffered; the file replaces what was at the path.
    std::string path = kx::test::writeTemp("replaced.xml", "old contents that are longer");
    auto w = XMLFileWriter::initWithPath(path);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->xmlPath(), path);
    w->writeStartElement("a");
    // One element open.
    EXPECT_EQ(w->level(), 1);
    // The start tag is still open: ">" or "/>" is written only when the next call decides which.
    EXPECT_EQ(w->toString(), "\n<a");
    auto data = w->toData();
    ASSERT_TRUE(data);
    // Three bytes, the same as the string "\n<a".
    EXPECT_EQ(data->size(), 3u);
    w->writeEndDocument();
    // After the end of the document the file is still read back, now with the start tag closed as
    // an empty element.
    EXPECT_EQ(w->toString(), "\n<a/>");
    EXPECT_FALSE(w->hasWriteError());

    // A writer in memory answers its output at any time, and still after the end of the document.
    auto memory = XMLFileWriter::initInMemory();
    EXPECT_TRUE(memory->isInMemory());
    EXPECT_EQ(memory->xmlPath(), "");
    memory->writeStartElement("a");
    EXPECT_EQ(memory->toString(), "\n<a");
    memory->writeEndDocument();
    EXPECT_EQ(memory->toString(), "\n<a/>");
    // The raw bytes equal the string, with no terminator.
    EXPECT_EQ(memory->toData(), std::vector<std::uint8_t>({'\n', '<', 'a', '/', '>'}));
    EXPECT_FALSE(memory->hasWriteError());

    // A writer without a file has nothing to read back.
    XMLFileWriter detached;
    detached.writeStartElement("a");
    // With neither a file nor memory there is no output to return, so the optional is empty.
    EXPECT_FALSE(detached.toString().has_value());
}

TEST(XMLFileWriter, FailuresOfTheFile) {
    // A missing parent folder or an empty path yields no writer at all rather than one that fails
    // later.
    EXPECT_EQ(XMLFileWriter::initWithPath(tempPath("no-such-folder/part.xml")), nullptr);
    EXPECT_EQ(XMLFileWriter::initWithPath(""), nullptr);
    // /dev/full accepts opening but fails every write; the block is skipped on systems without it.
    if (kx::fileExists("/dev/full")) {
        // A full disk: the writes fail and the writer says so.
        auto w = XMLFileWriter::initWithPath("/dev/full");
        ASSERT_TRUE(w);
        w->writeStartElement("a");
        w->writeEndDocument();
        // The failure is reported through this flag after the buffered bytes are flushed, not by
        // an exception.
        EXPECT_TRUE(w->hasWriteError());
    }
}

TEST(XMLFileWriter, FragmentsAreWrittenAgainByteForByte) {
    // Run properties keyed by their size, written through the fragment cache or built every time:
    // both give the same bytes, and the cache is used where nothing else differs.
    auto properties = [](XMLFileWriter& w, const std::string& size, bool cached, int& replays) {
        // A true result means bytes stored under this key were written again; it is asked only in
        // the cached pass.
        if (cached && w.writeFragment(size)) {
            ++replays;
            return;
        }
        // The mark records the output position before the properties are built; endFragment stores
        // the bytes from there under the key.
        XMLFileWriter::FragmentMark mark = w.beginFragment();
        w.writeStartElementWithNamespace(W, "rPr");
        w.writeStartElementWithNamespace(W, "sz");
        w.writeAttributeWithNamespace(W, "val", size);
        w.writeEndElement();
        w.writeEmptyElementWithNamespace(W, "noProof");
        w.writeEndElement();
        if (cached) w.endFragment(size, mark);
    };
    struct Case {
        const char* what;
        std::function<void(XMLFileWriter&, const std::function<void(XMLFileWriter&, const std::string&)>&)> body;
        int replays;
    };
    // One run: r, its properties with size 24, then t holding "x".
    auto run = [](XMLFileWriter& w, const auto& props) {
        w.writeStartElementWithNamespace(W, "r");
        props(w, "24");
        w.writeStartElementWithNamespace(W, "t");
        w.writeCharacters("x");
        w.writeEndElement();
        w.writeEndElement();
    };
    const Case cases[] = {
        {"the same properties on runs side by side",
         [&](XMLFileWriter& w, const auto& props) {
             // The first run builds and stores; the two after it replay, giving 2.
             for (int i = 0; i < 3; ++i) run(w, props);
         },
         2},
        {"the same properties at another depth are built anew",
         [&](XMLFileWriter& w, const auto& props) {
             // Inside the hyperlink the properties sit one level deeper, so the first deeper run
             // builds anew and only the one after it replays, giving 1.
             run(w, props);
             w.writeStartElementWithNamespace(W, "hyperlink");
             run(w, props);
             run(w, props);
             w.writeEndElement();
         },
         1},
        {"other properties are built anew, then both are found",
         [&](XMLFileWriter& w, const auto& props) {
             // Called directly inside p, the size-20 properties sit at another depth than those in
             // a run; each kind is built once and replayed once, giving 2.
             run(w, props);
             props(w, "20");
             run(w, props);
             props(w, "20");
         },
         2},
        {"a binding to declare, or a changed layout, builds them anew",
         [&](XMLFileWriter& w, const auto& props) {
             run(w, props);
             w.setPrefix("v", "urn:v");
             props(w, "24");
             run(w, props);
             w.setIndentation("  ");
             // Expected 0: none of the four property writes in this case is replayed.
             run(w, props);
         },
         0},
    };
    for (const Case& c : cases) {
        int replays = 0;
        // cached is captured by value so each returned body keeps its own setting; replays and the
        // case are shared by reference.
        auto body = [&](bool cached) {
            return [&, cached](XMLFileWriter& w) {
                // w is bound on p in both passes, so the properties inside never carry a
                // declaration of their own.
                w.setPrefix("w", W);
                w.writeStartElementWithNamespace(W, "p");
                c.body(w, [&](XMLFileWriter& writer, const std::string& size) { properties(writer, size, cached, replays); });
                w.writeEndElement();
            };
        };
        const std::string built = written(body(false));
        // The uncached pass never replays, so the count afterwards belongs to the cached pass
        // alone.
        replays = 0;
        // The cached output must match the built one byte for byte.
        EXPECT_EQ(written(body(true)), built) << c.what;
        EXPECT_EQ(replays, 2 * c.replays) << c.what;  // written() runs the body twice: file and memory
    }
}
