#pragma once
// The application's document checks: is a file a PDF, is it locked, may it be printed, and opening
// it with a password. Each check opens the document afresh. Also an older copy of the image
// extraction, which nothing in the system calls.

#include <memory>
#include <string>

#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/pdf/PDFDocument.h"
#include "platform/pdf/PDFObject.h"

class KXCPDFUtilities {
public:
    // Something that is not a folder exists at the path and opens as a PDF.
    static bool isPDFDocumentValidAtPath(const std::string& path);
    // It cannot be opened, or is encrypted and not unlocked.
    static bool isPDFDocumentLockedAtPath(const std::string& path);
    // It cannot be opened, is encrypted and not unlocked, or does not allow printing.
    static bool isPDFDocumentLockPritingAtPath(const std::string& path);
    // False when it cannot be opened, or a non-empty password fails to unlock it; otherwise whether it
    // allows printing.
    static bool isAllowPrintingPDFDcoumentAtPath(const std::string& path, const std::string& password);
    // The opened document (unlocked first with a non-empty password; nullptr when that fails); with an
    // empty password it is returned as opened, locked or not.
    static std::shared_ptr<kx::PDFDocument> initPDFDocumentAtPath(const std::string& path, const std::string& password);

    // Further document tests, which nothing in the system calls. A file URL ("file://" and a
    // percent-encoded path) of something that opens as a PDF; any other URL is none.
    static bool isPDFDocumentValidAtFileURL(const std::string& fileURL);
    // The opened document's own answers.
    static bool isPDFDocumentIsUnlocked(const kx::PDFDocument& document);
    static bool isPDFDocumentIsEncrypted(const kx::PDFDocument& document);
    static bool isPDFDocumentAllowsPrinting(const kx::PDFDocument& document);
    static bool isPDFDocumentAllowsCopying(const kx::PDFDocument& document);
    // isPDFDcoument:unlockWithPassword: whether the password unlocks the document.
    static bool isPDFDcoument(kx::PDFDocument& document, const std::string& password);
    // Whether the file opens and the password unlocks it.
    static bool isUnlockPDFDcoumentAtPath(const std::string& path, const std::string& password);
    // Whether the document asks for a password to be opened: encrypted and not unlocked without one.
    static bool PDFDocumentHasPassword(const kx::PDFDocument& document);

    // Captures into a bitmap of a given size, which nothing in the system makes. The content keeps
    // its size (Keep), or is scaled whole into the bitmap (Fit) or over all of it (Fill), its aspect
    // kept either way, and lies in the bitmap by the alignment.
    enum class CaptureScaling { Fit, Fill, Keep };
    enum class CaptureAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
    // Where content of `content` size lands in a bitmap of `bitmap` size (origin bottom-left, y up).
    static kx::Rect CaptureRect(kx::Size content, kx::Size bitmap, CaptureScaling scaling, CaptureAlignment alignment);
    // The page (its crop box turned as it is shown) drawn on white into an opaque bitmap of the size
    // in pixels (truncated); null when the size is empty or outside the bitmap budget, or the page
    // cannot be drawn.
    static kx::ImageRef CapturePDFPage(const kx::PDFPage& page, kx::Size size, CaptureScaling scaling,
                                       CaptureAlignment alignment);
    // The image drawn into a transparent RGBA bitmap of the size; null as above or without an image.
    static kx::ImageRef CaptureImage(const kx::ImageRef& image, kx::Size size, CaptureScaling scaling,
                                     CaptureAlignment alignment);

    // The older copy of the image extraction (see kx::olderCopyOfImageStream): the stream decoded with
    // the resources' colour-space dictionary (or none) and written to `path`, every image redrawn as
    // RGBA first when it is neither gray nor RGB. True when the file was written.
    static bool extractPDFStream(const kx::PDFObject& stream, const kx::PDFObject& colorSpaces, const std::string& path,
                                 float jpegQuality);
    // extractPDFStream:toFile:jpegQuality: the same without colour-space resources.
    static bool extractPDFStreamToFile(const kx::PDFObject& stream, const std::string& path, float jpegQuality);
    // The mask stream extracted by extractPDFStreamToFile (quality 1) to a fresh "SMask.png",
    // "SMask.jpeg", "SMask.jp2" or "SMask.image" (by the stream's data) in the temporary folder, the
    // first free of its numbered names; the path, written or not.
    static std::string extractPDFMaskStream(const kx::PDFObject& stream);
    // The image drawn through the mask's gray level over a canvas of the mask's size; the image as
    // RGBA without a mask; null without an image.
    static kx::ImageRef maskCGImage(const kx::ImageRef& image, const kx::ImageRef& mask,
                                    const kx::AffineTransform& transform);
    // Gray and RGB images as they are, any other redrawn as RGBA.
    static kx::ImageRef ConvertToARGBImageIfNeed(const kx::ImageRef& image);
};
