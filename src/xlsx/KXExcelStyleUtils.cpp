/*
 * Keeps each cell format in cellXfs only once. Each lookup builds a format from its parts and
 * scans the list in order for one that isEqualXf accepts. It appends the format only when none
 * matches, so the returned index always points into cellXfs after the call. The two shorter
 * lookups pass 0 for the parts they leave out and use the full one.
 */
#include "xlsx/KXExcelStyleUtils.h"

std::uint32_t KXExcelStyleUtils::getStyleIndexFrom(std::vector<KXExcelStyleXf>& cellXfs, std::uint32_t numFmtID,
                                                   std::uint32_t fontID, std::uint32_t fillID, std::uint32_t borderID,
                                                   const KXExcel_Xf_Alignment& alignment) {
    KXExcelStyleXf candidate(numFmtID, fontID, fillID, borderID, alignment);
    for (size_t i = 0; i < cellXfs.size(); ++i)
        if (cellXfs[i].isEqualXf(candidate)) return static_cast<std::uint32_t>(i);
    // When nothing matches, the list grows by one and the new index is the old size: three formats
    // give index 3.
    cellXfs.push_back(candidate);
    return static_cast<std::uint32_t>(cellXfs.size() - 1);
}

std::uint32_t KXExcelStyleUtils::getStyleIndexFromFontAlignment(std::vector<KXExcelStyleXf>& cellXfs,
                                                                std::uint32_t fontID,
                                                                const KXExcel_Xf_Alignment& alignment) {
    return getStyleIndexFrom(cellXfs, 0, fontID, 0, 0, alignment);
}

std::uint32_t KXExcelStyleUtils::getStyleIndexFromWithNumberFormatFontAlignment(std::vector<KXExcelStyleXf>& cellXfs,
                                                                                std::uint32_t numFmtID,
                                                                                std::uint32_t fontID,
                                                                                const KXExcel_Xf_Alignment& alignment) {
    return getStyleIndexFrom(cellXfs, numFmtID, fontID, 0, 0, alignment);
}
