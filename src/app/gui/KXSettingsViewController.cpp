/*
 * Builds the settings pane for one source file item: a preview, the output format menu, Apply to
 * All, the page range choice and its field, and the output folder. setSourceFileItem loads the
 * item's values into the controls. User actions go through settingsButtonPressed, which writes
 * them back to the item and tells the delegate. updateUI then works out which controls are
 * enabled, whether the range warning shows, and whether the cover lies over the item's settings.
 * The isItemConverting callback blocks edits while the item's job runs. A modal panel shows one of
 * three format sheets at a time, and access to the output folder's bookmark is started on
 * construction and on each choice, and stopped in the destructor.
 */
#include "app/gui/KXSettingsViewController.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/gui/KXAppearance.h"
#include "app/gui/KXExcelSettings.h"
#include "app/gui/KXFilePanels.h"
#include "app/gui/KXHideView.h"
#include "app/gui/KXImageSettings.h"
#include "app/gui/KXImageUtilities.h"
#include "app/gui/KXImageViewTap.h"
#include "app/gui/KXNamedImages.h"
#include "app/gui/KXThumbnails.h"
#include "app/gui/KXWordSettings.h"
#include "app/gui/KXWorkspace.h"
#include "app/jobs/KXCUtilities.h"
#include "app/jobs/KXLocalized.h"
#include "app/jobs/KXOutputFormats.h"
#include "app/jobs/KXSandBoxUtilities.h"
#include "app/jobs/KXSettingsKeys.h"
#include "app/jobs/KXSettingsStore.h"
#include "platform/FileSystem.h"

namespace {

namespace names = kx::format_names;

QString q(const std::string& s) { return QString::fromStdString(s); }
QString localized(const char* text) { return q(kx_sharedLocalized(text)); }

// Section headings: 11 px, demi-bold, in the secondary colour that follows appearance changes.
QLabel* caption(const char* text, QWidget* parent) {
    auto* label = new QLabel(localized(text), parent);
    QFont font = label->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    KXAppearance::makeSecondary(label);
    return label;
}

QFrame* line(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

// The size asked for both the placeholder image and the file previews; the view that shows them is
// fixed separately at 288×158.
constexpr QSize kPreviewSize(400, 220);

}  // namespace

KXSettingsViewController::KXSettingsViewController(QWidget* parent) : QWidget(parent) {
    setObjectName("KXSettingsViewController");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);

    layout->addWidget(caption("Preview", this));
    iv_previewIcon_ = new KXImageViewTap(this);
    iv_previewIcon_->setObjectName("iv_previewIcon");
    // The title below is elided to the same 288 px width.
    iv_previewIcon_->setFixedSize(288, 158);
    connect(iv_previewIcon_, &KXImageViewTap::clicked, this, &KXSettingsViewController::previewButtonPressed);
    layout->addWidget(iv_previewIcon_, 0, Qt::AlignHCenter);
    tf_previewTitle_ = new QLabel(this);
    tf_previewTitle_->setObjectName("tf_previewTitle");
    QFont bold = tf_previewTitle_->font();
    bold.setWeight(QFont::DemiBold);
    tf_previewTitle_->setFont(bold);
    tf_previewTitle_->setAlignment(Qt::AlignHCenter);
    tf_previewInfo_ = new QLabel(this);
    tf_previewInfo_->setObjectName("tf_previewInfo");
    tf_previewInfo_->setAlignment(Qt::AlignHCenter);
    KXAppearance::makeSecondary(tf_previewInfo_);
    layout->addWidget(tf_previewTitle_);
    layout->addWidget(tf_previewInfo_);
    layout->addWidget(line(this));

    // What belongs to the shown item; covered while its job runs.
    itemSettings_ = new QWidget(this);
    auto* item = new QVBoxLayout(itemSettings_);
    item->setContentsMargins(0, 0, 0, 0);
    item->setSpacing(8);
    item->addWidget(caption("Options", itemSettings_));
    auto* formatRow = new QHBoxLayout;
    pub_outputFormat_ = new QComboBox(itemSettings_);
    pub_outputFormat_->setObjectName("pub_outputFormat");
    const auto icons = KXOutputFormats::FormatIconDictionary();
    for (const std::string& title : KXOutputFormats::formatMenuTitles())
        pub_outputFormat_->addItem(KXNamedImages::icon(icons.at(title)), q(title));
    pub_outputFormat_->setIconSize(QSize(20, 20));
    // activated is emitted only when the user picks an entry, so setCurrentIndex calls in
    // setSourceFileItem and selectStoredFormat do not write back to the item.
    connect(pub_outputFormat_, &QComboBox::activated, this, [this] { settingsButtonPressed(); });
    // The menu takes the whole width, so that its longest title ("Image Files(JPEG, PNG, etc.)")
    // shows whole; the sheet button goes on the line below it.
    formatRow->addWidget(pub_outputFormat_, 1);
    item->addLayout(formatRow);
    auto* applyRow = new QHBoxLayout;
    btn_outputApplyToAll_ = new QCheckBox(localized("Apply to All"), itemSettings_);
    btn_outputApplyToAll_->setObjectName("btn_outputApplyToAll");
    // clicked is not emitted by setChecked, so only a user click goes through the store path.
    connect(btn_outputApplyToAll_, &QCheckBox::clicked, this, [this] { settingsButtonPressed(); });
    applyRow->addWidget(btn_outputApplyToAll_);
    applyRow->addStretch(1);
    btn_moreSettings_ = new QPushButton(localized("More…"), itemSettings_);
    btn_moreSettings_->setObjectName("btn_moreSettings");
    btn_moreSettings_->setToolTip(localized("More settings of this format"));
    connect(btn_moreSettings_, &QPushButton::clicked, this, &KXSettingsViewController::moreSettingsButtonAction);
    applyRow->addWidget(btn_moreSettings_);
    item->addLayout(applyRow);

    item->addSpacing(4);
    item->addWidget(caption("Page Range:", itemSettings_));
    // The button ids 0 (all pages) and 1 (custom) are the values of the item's
    // settings_pageRangeType, read back in setSourceFileItem and updatePageRangeCheck.
    mtx_ouputPageRange_ = new QButtonGroup(this);
    allPagesRow_ = new QRadioButton(localized("All Pages"), itemSettings_);
    customRow_ = new QRadioButton(localized("Custom"), itemSettings_);
    allPagesRow_->setObjectName("mtx_ouputPageRange0");
    customRow_->setObjectName("mtx_ouputPageRange1");
    mtx_ouputPageRange_->addButton(allPagesRow_, 0);
    mtx_ouputPageRange_->addButton(customRow_, 1);
    // idClicked comes only from user clicks; checking a button in code does not call this.
    connect(mtx_ouputPageRange_, &QButtonGroup::idClicked, this, [this](int row) {
        settingsButtonPressed();
        // Custom: what is typed next goes into the field, in place of the text for all pages.
        if (row == 1 && tf_ouputPageRange_->isEnabled()) {
            tf_ouputPageRange_->setFocus(Qt::OtherFocusReason);
            if (tf_ouputPageRange_->text() == localized("All Pages")) tf_ouputPageRange_->selectAll();
        }
    });
    item->addWidget(allPagesRow_);
    auto* customLine = new QHBoxLayout;
    customLine->addWidget(customRow_);
    // The field starts out disabled; updateUI enables it only while an item is shown and Custom is
    // checked.
    tf_ouputPageRange_ = new QLineEdit(localized("All Pages"), itemSettings_);
    tf_ouputPageRange_->setObjectName("tf_ouputPageRange");
    tf_ouputPageRange_->setEnabled(false);
    // Filtered for mouse presses, handled in eventFilter.
    tf_ouputPageRange_->installEventFilter(this);
    // textEdited comes only from typing, not from setText, so each keystroke stores the range and
    // checks it again. The delegate hears of the change only on editingFinished (Return or loss of
    // focus).
    connect(tf_ouputPageRange_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (sourceFileItem_) sourceFileItem_->setSettings_customPageRange(text.toStdString());
        updatePageRangeCheck();
    });
    connect(tf_ouputPageRange_, &QLineEdit::editingFinished, this, [this] {
        if (sourceFileItem_ && delegate_) delegate_->KXSettingsViewControllerDidUpdateSettings(*this);
    });
    customLine->addWidget(tf_ouputPageRange_, 1);
    item->addLayout(customLine);
    auto* example = new QLabel(localized("E.g. 1,5,3-12"), itemSettings_);
    KXAppearance::makeSecondary(example, 11);
    example->setIndent(24);
    item->addWidget(example);
    tf_ouputPageRangeWrong_ = new QLabel(itemSettings_);
    tf_ouputPageRangeWrong_->setObjectName("tf_ouputPageRangeWrong");
    tf_ouputPageRangeWrong_->setWordWrap(true);
    tf_ouputPageRangeWrong_->setIndent(24);
    KXAppearance::makeWarning(tf_ouputPageRangeWrong_);
    // Filtered for resizes, so that fitPageRangeMessage runs again at each new width.
    tf_ouputPageRangeWrong_->installEventFilter(this);
    tf_ouputPageRangeWrong_->hide();
    item->addWidget(tf_ouputPageRangeWrong_);
    layout->addWidget(itemSettings_);
    layout->addWidget(line(this));

    layout->addWidget(caption("Output Directory:", this));
    tf_ouputPath_ = new QLineEdit(this);
    tf_ouputPath_->setObjectName("tf_ouputPath");
    tf_ouputPath_->setReadOnly(true);
    layout->addWidget(tf_ouputPath_);
    auto* folderRow = new QHBoxLayout;
    btn_browse_ = new QPushButton(localized("Browse"), this);
    btn_browse_->setObjectName("btn_browse");
    btn_reveal_ = new QPushButton(localized("Reveal"), this);
    btn_reveal_->setObjectName("btn_reveal");
    connect(btn_browse_, &QPushButton::clicked, this, &KXSettingsViewController::browseOutputDirectry);
    connect(btn_reveal_, &QPushButton::clicked, this, &KXSettingsViewController::revealOutputDirectry);
    folderRow->addWidget(btn_browse_);
    folderRow->addWidget(btn_reveal_);
    folderRow->addStretch(1);
    layout->addLayout(folderRow);
    layout->addStretch(1);

    // The cover is not in the layout: resizeEvent and updateCover lay it over itemSettings_ by
    // hand.
    coverView_ = new KXHideView(this);
    coverView_->setObjectName("coverView");
    auto* coverLayout = new QVBoxLayout(coverView_);
    auto* coverText = new QLabel(localized("This file is being converted. Its settings can be changed when it is done."), coverView_);
    coverText->setWordWrap(true);
    coverText->setAlignment(Qt::AlignCenter);
    coverLayout->addWidget(coverText);
    coverView_->hide();

    // The sheets and the panel that shows one of them at a time.
    panel_moreSettings_ = new QDialog(this);
    panel_moreSettings_->setObjectName("panel_moreSettings");
    // Window modal: the panel blocks only the window it belongs to, and open() returns at once;
    // finished arrives later.
    panel_moreSettings_->setWindowModality(Qt::WindowModal);
    panel_moreSettings_->setWindowTitle(localized("More Settings"));
    auto* panelLayout = new QVBoxLayout(panel_moreSettings_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    // The sheets belong to this pane and stay hidden. A sheet moves into the panel's layout when
    // it opens and comes back when the panel finishes, so the panel holds one sheet at most.
    settings_Excel_ = new KXExcelSettings(this);
    settings_Word_ = new KXWordSettings(this);
    settings_Image_ = new KXImageSettings(this);
    for (KXPDFConversionSettings* sheet : {static_cast<KXPDFConversionSettings*>(settings_Excel_),
                                           static_cast<KXPDFConversionSettings*>(settings_Word_),
                                           static_cast<KXPDFConversionSettings*>(settings_Image_)}) {
        sheet->setDelegate(this);
        sheet->hide();
    }
    // Closing the panel by its window button ends it like Done, without storing.
    connect(panel_moreSettings_, &QDialog::finished, this, [this] {
        // openSheet_ is null when no sheet was opened.
        if (!openSheet_) return;
        panel_moreSettings_->layout()->removeWidget(openSheet_);
        // Reparented back, so the panel's layout is empty before the next sheet is added.
        openSheet_->setParent(this);
        openSheet_->hide();
        openSheet_ = nullptr;
    });

    // The output folder.
    if (KXSandBoxUtilities::UserSelectedOutputURLBookmarkForKey(KXDefaulExportDirectory_SandBox))
        KXSandBoxUtilities::startAccessingUserSelectedOutputURLBookmark();
    showOutputFolder();
    // With repair, a stored name missing from the menu is replaced by Word in both the menu and
    // the store.
    selectStoredFormat(true);
    connect(&KXThumbnails::shared(), &KXThumbnails::thumbnailReady, this, [this](const QString& path) {
        // Paths are compared through QFileInfo rather than as strings. A thumbnail for any other
        // file is ignored.
        if (sourceFileItem_ && QFileInfo(path) == QFileInfo(q(sourceFileItem_->sourcePath()))) refreshPreview();
    });
    // Starts with no item: the controls are disabled and the placeholder preview is shown.
    setSourceFileItem(nullptr);
}

KXSettingsViewController::~KXSettingsViewController() {
    // Ends the access started on construction and by each folder choice.
    KXSandBoxUtilities::stopAccessingUserSelectedOutputURLBookmarkForKey(KXDefaulExportDirectory_SandBox);
}

// A click in the field while it holds the text for all pages selects that text whole, so that typing
// replaces it rather than adding to it.
bool KXSettingsViewController::eventFilter(QObject* watched, QEvent* event) {
    // A resize does not end here; the event still goes on to the label.
    if (watched == tf_ouputPageRangeWrong_ && event->type() == QEvent::Resize) fitPageRangeMessage();
    if (watched == tf_ouputPageRange_ && event->type() == QEvent::MouseButtonPress &&
        tf_ouputPageRange_->isEnabled() && tf_ouputPageRange_->text() == localized("All Pages")) {
        tf_ouputPageRange_->setFocus(Qt::MouseFocusReason);
        tf_ouputPageRange_->selectAll();
        // Consuming the press stops the line edit from placing the cursor, which would undo the
        // selection.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void KXSettingsViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The cover is outside the layout and has to follow the item's area itself.
    coverView_->setGeometry(itemSettings_->geometry());
}

// The field's red is chosen against its own background, again when the appearance changes.
void KXSettingsViewController::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The check runs only once the message label exists.
    if (event->type() == QEvent::PaletteChange && tf_ouputPageRangeWrong_) updatePageRangeCheck();
}

// The message keeps the height its lines take at its width, also at the window's smallest size: a
// word-wrapped text reports that height only for a given width, which the window's sizing does not
// ask for, and would have its lines cut at top and bottom.
void KXSettingsViewController::fitPageRangeMessage() {
    QLabel* message = tf_ouputPageRangeWrong_;
    // A hidden message has no height to keep.
    if (!message->isVisible()) return;
    // A label answers at least its minimum height: the height its text needs is asked without it.
    const int before = message->minimumHeight();
    message->setMinimumHeight(0);
    const int height = message->heightForWidth(message->width());
    // heightForWidth gives no positive answer for a label without height-for-width; the minimum
    // from before is then kept.
    message->setMinimumHeight(height > 0 ? height : before);
}

void KXSettingsViewController::selectStoredFormat(bool repair) {
    const std::string stored =
        KXCUtilities::stringValueForKey(Setting_Key_Docuvane_OutputFormat, std::string(names::Word)).value_or(names::Word);
    const int index = pub_outputFormat_->findText(q(stored));
    if (index >= 0) {
        pub_outputFormat_->setCurrentIndex(index);
        return;
    }
    // Without repair, an unknown stored name leaves the menu's selection unchanged.
    if (!repair) return;
    pub_outputFormat_->setCurrentIndex(pub_outputFormat_->findText(names::Word));
    KXSettingsStore& store = KXSettingsStore::standardUserDefaults();
    store.setString(Setting_Key_Docuvane_OutputFormat, names::Word);
    store.synchronize();
}

void KXSettingsViewController::setSourceFileItem(std::shared_ptr<KXSourceFileItem> item) {
    sourceFileItem_ = std::move(item);
    const bool shown = sourceFileItem_ != nullptr;
    // All six are enabled only while an item is shown; updateUI then also turns off the range
    // field unless Custom is checked.
    for (QWidget* control : std::initializer_list<QWidget*>{btn_moreSettings_, btn_outputApplyToAll_, pub_outputFormat_,
                                                            allPagesRow_, customRow_, tf_ouputPageRange_})
        control->setEnabled(shown);
    if (!shown) {
        // No item: a placeholder image and title, and no file information.
        iv_previewIcon_->setImage(KXNamedImages::image("default-eye", kPreviewSize, devicePixelRatioF()));
        tf_previewTitle_->setText(localized("No File Selected"));
        iv_previewIcon_->setToolTip(localized("No File Selected"));
        tf_previewInfo_->clear();
        updateUI();
        return;
    }
    refreshPreview();
    const QString name = q(kx::pathFileName(sourceFileItem_->sourcePath()));
    // Elided in the middle to the preview's width, so the start and extension of a long name stay
    // visible; the tooltip shows it whole.
    tf_previewTitle_->setText(QFontMetrics(tf_previewTitle_->font()).elidedText(name, Qt::ElideMiddle, 288));
    tf_previewTitle_->setToolTip(name);
    iv_previewIcon_->setToolTip(name);
    tf_previewInfo_->setText(q(sourceFileItem_->sourceInfo()));
    // A format missing from the menu gives index -1, which leaves the menu with no selection.
    pub_outputFormat_->setCurrentIndex(pub_outputFormat_->findText(q(sourceFileItem_->settings_outputFormat())));
    // button() returns null for a type other than 0 or 1; All Pages is checked then.
    if (QAbstractButton* row = mtx_ouputPageRange_->button(static_cast<int>(sourceFileItem_->settings_pageRangeType())))
        row->setChecked(true);
    else
        allPagesRow_->setChecked(true);
    // setText does not emit textEdited, so loading does not write back to the item.
    tf_ouputPageRange_->setText(q(sourceFileItem_->settings_customPageRange()));
    updateUI();
}

void KXSettingsViewController::refreshPreview() {
    if (!sourceFileItem_) return;
    iv_previewIcon_->setImage(KXImageUtilities::imageWithPreviewOfFileAtPath(q(sourceFileItem_->sourcePath()),
                                                                             QSizeF(kPreviewSize), false,
                                                                             devicePixelRatioF()));
}

void KXSettingsViewController::updateUI() {
    if (sourceFileItem_) {
        // The field is enabled unless All Pages is checked.
        tf_ouputPageRange_->setEnabled(mtx_ouputPageRange_->checkedId() != 0);
        const std::string& format = sourceFileItem_->settings_outputFormat();
        // Only formats that have a sheet get the More… button; moreSettingsButtonAction maps the
        // same four formats to sheets.
        btn_moreSettings_->setEnabled(format == names::Word || format == names::Excel || format == names::CSV ||
                                      format == names::ImageFamily);
    } else {
        // No item: the menu shows the stored default format, without changing the store.
        selectStoredFormat(false);
    }
    updatePageRangeCheck();
    updateCover();
}

// A custom range that reads only in part (its job converts nothing), or that selects no page of the
// PDF, is shown as wrong in its field at once, not only when its conversion fails. A PDF whose pages
// cannot be counted says nothing about which pages a range selects.
void KXSettingsViewController::updatePageRangeCheck() {
    const bool custom = sourceFileItem_ && sourceFileItem_->settings_pageRangeType() == 1;
    const bool unreadable = custom && !sourceFileItem_->isPageRangeReadable();
    // A 5-page PDF with the range 9-12 reads but selects no page, so the message says "(5 pages)".
    // With 0 counted pages, only an unreadable range is reported.
    const bool wrong = unreadable || (custom && sourceFileItem_->sourcePages() > 0 &&
                                      sourceFileItem_->outputPDFPageIndexs().empty());
    if (wrong) {
        tf_ouputPageRangeWrong_->setText(
            unreadable ? localized("This range can't be read: write page numbers and ranges, such as 1,5,3-12.")
                       : localized("This range selects no page of the PDF (%1 pages).").arg(sourceFileItem_->sourcePages()));
        // Against the field's background as the pane gives it: the field itself takes a new
        // palette only after the pane has heard of it.
        QPalette palette = tf_ouputPageRange_->palette();
        // The red is picked against the Base colour, the background of editable fields.
        const QColor red = KXAppearance::warningColor(this->palette().color(QPalette::Base));
        if (palette.color(QPalette::Text) != red) {
            palette.setColor(QPalette::Text, red);
            tf_ouputPageRange_->setPalette(palette);
        }
    } else {
        // A default palette takes the place of the red one once the range is right again.
        tf_ouputPageRange_->setPalette(QPalette());
    }
    tf_ouputPageRangeWrong_->setVisible(wrong);
    // Runs after the visibility change, since a hidden message is skipped.
    fitPageRangeMessage();
}

// The chosen folder, or "/Downloads" while none is chosen (Convert asks for one first).
void KXSettingsViewController::showOutputFolder() {
    tf_ouputPath_->setText(q(KXSandBoxUtilities::UserSelectedOutputURLBookmark().value_or("/Downloads")));
}

void KXSettingsViewController::updateCover() {
    // isItemConverting may be empty; it is tested before it is called.
    const bool running = sourceFileItem_ && isItemConverting && isItemConverting(sourceFileItem_);
    coverView_->setGeometry(itemSettings_->geometry());
    coverView_->setVisible(running);
    // Raised so that it lies above the item's controls, which are its siblings.
    if (running) coverView_->raise();
}

void KXSettingsViewController::previewButtonPressed() {
    if (sourceFileItem_) KXWorkspace::openFile(q(sourceFileItem_->sourcePath()));
}

void KXSettingsViewController::settingsButtonPressed() {
    if (!sourceFileItem_) return;
    // A running item's settings are not changed under its job.
    if (isItemConverting && isItemConverting(sourceFileItem_)) return setSourceFileItem(sourceFileItem_);
    sourceFileItem_->setSettings_outputFormat(pub_outputFormat_->currentText().toStdString());
    // checkedId is -1 when no button is checked; that is stored as 0, all pages.
    sourceFileItem_->setSettings_pageRangeType(std::max(0, mtx_ouputPageRange_->checkedId()));
    sourceFileItem_->setSettings_customPageRange(tf_ouputPageRange_->text().toStdString());
    // The image type comes from the stored setting each time, or JPEG when the setting is missing.
    sourceFileItem_->setSettings_outputFormat_imageType(
        KXCUtilities::stringValueForKey(Setting_Key_Docuvane_OutputFormat_ImageType, std::string(names::JPEG))
            .value_or(names::JPEG));
    updateUI();
    if (delegate_) delegate_->KXSettingsViewControllerDidUpdateSettings(*this);
}

void KXSettingsViewController::moreSettingsButtonAction() {
    if (!sourceFileItem_ || (isItemConverting && isItemConverting(sourceFileItem_))) return;
    const std::string& format = sourceFileItem_->settings_outputFormat();
    KXPDFConversionSettings* sheet = nullptr;
    // Excel and CSV share the Excel sheet.
    if (format == names::Excel || format == names::CSV) sheet = settings_Excel_;
    else if (format == names::Word) sheet = settings_Word_;
    else if (format == names::ImageFamily) sheet = settings_Image_;
    if (!sheet) return;
    openSheet_ = sheet;
    panel_moreSettings_->layout()->addWidget(sheet);
    sheet->show();
    // The sheet is filled after it is in the panel and shown.
    sheet->fillWithValues(sourceFileItem_);
    panel_moreSettings_->adjustSize();
    // open() does not wait; the finished handler set up in the constructor returns the sheet to
    // this pane.
    panel_moreSettings_->open();
}

void KXSettingsViewController::KXPDFConversionSettingsValueUpdated(KXPDFConversionSettings& sheet) {
    if (!sourceFileItem_ || (isItemConverting && isItemConverting(sourceFileItem_))) return;
    KXPDFOptions& options = sourceFileItem_->convertOpts();
    // The sheet is known by its address; any other sheet changes nothing.
    if (&sheet == settings_Excel_) {
        KXExcelOptions& excel = options.excelOptions();
        excel.setExcelFormatOption(settings_Excel_->selectedDataStruct());
        excel.setThousandSepartor(settings_Excel_->selectedThousandSepartor());
        excel.setOverlapText(settings_Excel_->selectedOverlapText());
        excel.setAllInOneSheet(settings_Excel_->isAllInOneSheet());
        excel.setAiosAddToRow(settings_Excel_->isAiosAddToRow());
    } else if (&sheet == settings_Word_) {
        KXWordOptions& word = options.wordOptions();
        word.setIsMergeParagraphs(settings_Word_->docx_btn_mergeParagraph()->isChecked());
        word.setIsTrimmingBlankSpaceCharacters(settings_Word_->docx_btn_trimBlankSpace()->isChecked());
        word.setEnableShapToImage(settings_Word_->docx_btn_enableShapToImage()->isChecked());
        word.setEnableMergeIntersectImages(settings_Word_->docx_btn_enableMergeIntersectImages()->isChecked());
    } else if (&sheet == settings_Image_) {
        sourceFileItem_->setSettings_outputFormat_imageType(settings_Image_->selectedValue_ImageType());
        options.imageOptions().setDpi(settings_Image_->selectedValue_ImageDPI());
        options.imageOptions().setQuality(settings_Image_->selectedValue_ImageQuality());
    } else {
        return;
    }
    // Then stores the menu and range state as well and tells the delegate.
    settingsButtonPressed();
}

void KXSettingsViewController::KXPDFConversionSettingsButtonDoneAction(KXPDFConversionSettings&) {
    // done() emits finished, whose handler takes the sheet out of the panel.
    panel_moreSettings_->done(0);
}

void KXSettingsViewController::chooseOutputFolder(const QString& startFolder, std::function<void(bool)> then) {
    // then receives false when the panel is cancelled, and true only after the new folder is saved
    // and shown.
    KXFilePanels::chooseFolder(window(), localized("Choose a output directory to save documents:"), localized("Choose"),
                               startFolder, [this, then = std::move(then)](const std::optional<QString>& folder) {
                                   if (!folder) return then(false);
                                   // Access to the old folder ends before the new bookmark
                                   // replaces it; access to the new one starts after it is saved.
                                   KXSandBoxUtilities::stopAccessingUserSelectedOutputURLBookmark();
                                   KXSandBoxUtilities::SaveUserSelectedOutputURLBookmark(folder->toStdString());
                                   showOutputFolder();
                                   KXSandBoxUtilities::startAccessingUserSelectedOutputURLBookmark();
                                   then(true);
                               });
}

void KXSettingsViewController::browseOutputDirectry() {
    const auto chosen = KXSandBoxUtilities::UserSelectedOutputURLBookmark();
    // Starts in the chosen folder, or in the default directory when none is chosen; the result
    // needs no follow-up.
    chooseOutputFolder(q(chosen.value_or(KXSandBoxUtilities::defaultOutputDirectory())), [](bool) {});
}

void KXSettingsViewController::browseOutputDirectryBeforeConversion() {
    KXSandBoxUtilities::startAccessingUserSelectedOutputURLBookmark();
    chooseOutputFolder(QDir::homePath() + "/Documents", [this](bool chosen) {
        // The delegate is told only when a folder was actually chosen.
        if (chosen && delegate_) delegate_->KXSettingsViewControllerDidCreationFirstOutputDirectory(*this);
    });
}

void KXSettingsViewController::creatOutputDirectryAtFirst() {
    // The application's name is the folder proposed.
    KXFilePanels::chooseNewFolder(window(), localized("Choose a output directory to save documents:"),
                                  localized("Choose"), "Output directory:", QDir::homePath() + "/Documents",
                                  "Docuvane", [](const std::optional<QString>& folder) {
                                      if (!folder) return;
                                      KXSandBoxUtilities::stopAccessingUserSelectedOutputURLBookmark();
                                      KXSandBoxUtilities::SaveUserSelectedOutputURLBookmark(
                                          QFileInfo(*folder).absoluteFilePath().toStdString());
                                      KXSandBoxUtilities::startAccessingUserSelectedOutputURLBookmark();
                                  });
}

void KXSettingsViewController::revealOutputDirectry() {
    const QString folder = tf_ouputPath_->text();
    // An empty or missing folder opens nothing, so the "/Downloads" text opens only if that path
    // exists.
    if (!folder.isEmpty() && QFileInfo::exists(folder)) KXWorkspace::openFile(folder);
}
