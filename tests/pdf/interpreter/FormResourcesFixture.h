#pragma once
// A page whose forms leave their resources out, as older writers do: a form without a Resources
// dictionary draws with those of the content that runs it.

#include <string>

#include "support/PDFBuilder.h"

namespace kx::test {

struct FormResourcesPage {
    std::string content;
    std::string resources;
};

// Adds the objects of a page that shows "On the page" in its font /F1 and draws the form /Fm. The
// form shows "Inside the form" in /F1 and draws the form /Inner, which fills a square in the page's
// colour space /CS0 (DeviceCMYK) and draws the page's image /Im. Each form's Resources entry is
// given as source text, nothing when the form has none; in it "{F1}", "{Inner}" and "{Im}" stand
// for the page's objects. Returns the page's content and resources for the caller to add.
inline FormResourcesPage addFormResourcesObjects(PDFBuilder& b, const std::string& formResources,
                                                 const std::string& innerResources) {
    const int font = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    const int image = b.addStream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 "
                                  "/ColorSpace /DeviceGray",
                                  std::string("\x20\xe0\xe0\x20", 4));
    const int inner = b.reserve();
    auto resolve = [&](std::string source) {
        const std::pair<const char*, int> names[] = {{"{F1}", font}, {"{Inner}", inner}, {"{Im}", image}};
        for (const auto& [name, number] : names)
            for (size_t at; (at = source.find(name)) != std::string::npos;)
                source.replace(at, std::string(name).size(), std::to_string(number) + " 0 R");
        return source.empty() ? std::string() : " /Resources " + source;
    };
    const std::string innerContent = "/CS0 cs 0 0 0 1 sc 300 300 20 20 re f q 40 0 0 40 340 300 cm /Im Do Q";
    b.set(inner, "<< /Type /XObject /Subtype /Form /BBox [0 0 612 792]" + resolve(innerResources) + " /Length " +
                     std::to_string(innerContent.size()) + " >>\nstream\n" + innerContent + "\nendstream");
    const int form = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 612 792]" + resolve(formResources),
                                 "BT /F1 14 Tf 72 600 Td (Inside the form) Tj ET /Inner Do");
    // The page's own text sets its font within q / Q: the form does not start with /F1 in use.
    return {"q BT /F1 14 Tf 72 700 Td (On the page) Tj ET Q /Fm Do",
            resolve("<< /Font << /F1 {F1} >> /XObject << /Fm " + std::to_string(form) +
                    " 0 R /Inner {Inner} /Im {Im} >> /ColorSpace << /CS0 /DeviceCMYK >> >>")
                .substr(std::string(" /Resources ").size())};
}

}  // namespace kx::test
