/*
 * Gives the base exporter its conversion steps, which do nothing, and two helpers that record an
 * export error in the engine's error domain: one for the output file and one for temporary files.
 */
#include "engine/KXPDFExporter.h"

#include "engine/KXDocuvaneErrors.h"

KXPDFExporter::~KXPDFExporter() { delegate_ = nullptr; }

std::unique_ptr<KXPDFExporter> KXPDFExporter::copy() const { return std::make_unique<KXPDFExporter>(); }

void KXPDFExporter::begainConvertPDF(const std::string&, const std::shared_ptr<kx::PDFDocument>&) {}

// Every page reports as not converted, so a format that does not override this converts no page.
bool KXPDFExporter::convertPDFPage(const kx::PDFPage&) { return false; }

void KXPDFExporter::endConvertPDF(const std::shared_ptr<kx::PDFDocument>&) {}

void KXPDFExporter::cancelConvertPDF() {}

void KXPDFExporter::cleanConvertPDF() {}

void KXPDFExporter::failOutput(const std::string& reason, const std::string& underlying) {
    setExportError(KXError{KXDocuvaneErrorDomain, KXDocuvaneErrorUnknown, reason, underlying});
}

void KXPDFExporter::failTemporaryFiles(const std::string& underlying) {
    setExportError(KXError{KXDocuvaneErrorDomain, KXDocuvaneErrorTemporaryFiles, kTemporaryWriteFailure, underlying});
}
