/*
 * The main window and the calls that pass between its file list, its settings pane and the
 * conversion manager. The constructor builds the window: a list column with the button bar under
 * it, a settings column on the right, and the menus. Convert presses go through
 * startOrStopConversion, which may first ask for a folder, then startOrStopConversionGo and
 * doStartConversion. doStartConversion hands the list's items to the manager. The manager reports
 * back through the job events, which move each item's progress, the button's look and the pane.
 * applicationDidFinishLaunching creates the manager and sets the shared instance, so conversions
 * and sharedInstance() work only after it has run.
 */
#include "app/gui/KXAppDelegate.h"

#include <pwd.h>
#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/gui/KXAboutWindowController.h"
#include "app/gui/KXAppearance.h"
#include "app/gui/KXColorView.h"
#include "app/gui/KXImageButton.h"
#include "app/gui/KXMainWindow.h"
#include "app/gui/KXNamedImages.h"
#include "app/gui/KXPreferencesWindowController.h"
#include "app/gui/KXWorkspace.h"
#include "app/jobs/KXCUtilities.h"
#include "app/jobs/KXLocalized.h"
#include "app/jobs/KXPreferences.h"
#include "app/jobs/KXSandBoxUtilities.h"
#include "app/jobs/KXSettingsKeys.h"
#include "app/jobs/KXSettingsStore.h"
#include "app/jobs/KXSystemInformation.h"
#include "platform/Resources.h"

namespace {

// Set only by applicationDidFinishLaunching, and cleared by the destructor only when it still
// points at the instance being destroyed.
KXAppDelegate*& sharedDelegate() {
    static KXAppDelegate* delegate = nullptr;
    return delegate;
}

QString localized(const char* text) { return QString::fromStdString(kx_sharedLocalized(text)); }

// The settings pane's fixed width; the window grows or shrinks by this plus the divider's width
// when the pane is toggled.
constexpr int kSettingsWidth = 330;
// The list column's minimum width, the window's width when the pane starts hidden, and the minimum
// put back after every pane animation.
constexpr int kLeftMinimumWidth = 540;
constexpr int kPaneAnimationMilliseconds = 200;

}  // namespace

// Null until applicationDidFinishLaunching has run, and again after that instance is destroyed.
KXAppDelegate* KXAppDelegate::sharedInstance() { return sharedDelegate(); }

// Builds only widgets; docuvaneManager_ stays null until applicationDidFinishLaunching, which is
// why the closures below check it.
KXAppDelegate::KXAppDelegate() {
    window_ = new KXMainWindow();
    window_->setObjectName("KXMainWindow");
    window_->setWindowTitle("Docuvane");
    window_->setWindowIcon(KXNamedImages::icon("docuvane"));

    auto* central = new QWidget(window_);
    auto* columns = new QHBoxLayout(central);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);

    leftView_ = new QWidget(central);
    leftView_->setObjectName("leftView");
    leftView_->setMinimumWidth(kLeftMinimumWidth);
    auto* left = new QVBoxLayout(leftView_);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    sourceFileViewController_ = new KXSourceFileViewController(leftView_);
    sourceFileViewController_->setDelegate(this);
    // The list asks this before acting; false while there is no manager (before launch, or during
    // destruction).
    sourceFileViewController_->isConverting = [this] { return docuvaneManager_ && docuvaneManager_->isConverting(); };
    left->addWidget(sourceFileViewController_, 1);
    box_Hline_ = new QFrame(leftView_);
    box_Hline_->setObjectName("box_Hline");
    box_Hline_->setFrameShape(QFrame::HLine);
    box_Hline_->setFrameShadow(QFrame::Sunken);
    left->addWidget(box_Hline_);

    // The bar under the list: adding and removing files, and the Convert button.
    auto* bar = bottomBar_ = new KXColorView(leftView_);
    bar->setObjectName("bottomBar");
    bar->setFixedHeight(64);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(14, 10, 14, 10);
    auto* add = new QPushButton(localized("Add Files…"), bar);
    add->setObjectName("btn_addFiles");
    connect(add, &QPushButton::clicked, sourceFileViewController_, &KXSourceFileViewController::sourceFileBrowse);
    auto* remove = new QPushButton(localized("Remove"), bar);
    remove->setObjectName("btn_removeFiles");
    connect(remove, &QPushButton::clicked, sourceFileViewController_,
            &KXSourceFileViewController::sourceFileRemoveItemFromQueue);
    barLayout->addWidget(add);
    barLayout->addWidget(remove);
    // The feedback alert, when the application was built with somewhere to send feedback.
    auto* help = new QPushButton("?", bar);
    help->setObjectName("btn_help");
    help->setToolTip(localized("Technical Support"));
    help->setFixedWidth(help->sizeHint().height());
    // Read once, while the window is built: setSupportAddresses called after construction does not
    // change whether the button shows.
    help->setVisible(!supportMailAddress().isEmpty() || !reviewPageAddress().isEmpty());
    connect(help, &QPushButton::clicked, sourceFileViewController_, &KXSourceFileViewController::showHelpAction);
    barLayout->addWidget(help);
    barLayout->addStretch(1);
    btn_convert_ = new KXImageButton(bar);
    btn_convert_->setObjectName("btn_convert");
    btn_convert_->setFixedSize(180, 40);
    btn_convert_->setScalesImageToBounds(true);
    connect(btn_convert_, &KXImageButton::clicked, this, &KXAppDelegate::startOrStopConversion);
    barLayout->addWidget(btn_convert_);
    left->addWidget(bar);
    columns->addWidget(leftView_, 1);

    paneLine_ = new QFrame(central);
    paneLine_->setFrameShape(QFrame::VLine);
    paneLine_->setFrameShadow(QFrame::Sunken);
    columns->addWidget(paneLine_);
    rightView_ = new QWidget(central);
    rightView_->setObjectName("rightView");
    rightView_->setFixedWidth(kSettingsWidth);
    auto* right = new QVBoxLayout(rightView_);
    right->setContentsMargins(0, 0, 0, 0);
    settingsViewController_ = new KXSettingsViewController(rightView_);
    settingsViewController_->setDelegate(this);
    // True only for the item the manager is converting now; false while there is no manager.
    settingsViewController_->isItemConverting = [this](const std::shared_ptr<KXSourceFileItem>& item) {
        return docuvaneManager_ && docuvaneManager_->isConvertingItem(item);
    };
    right->addWidget(settingsViewController_);
    columns->addWidget(rightView_);

    window_->setCentralWidget(central);
    // List minimum, 130 more for the list, and the pane: 540 + 130 + 330 gives a 1000 by 640
    // window.
    window_->resize(kLeftMinimumWidth + 130 + kSettingsWidth, 640);
    connect(sourceFileViewController_, &KXSourceFileViewController::itemCountChanged, this,
            &KXAppDelegate::updateWindowTitle);
    buildMenus();
    // The button's images are sized from its current size, so this must come after setFixedSize
    // above; it starts in the Convert look.
    setButtonState(false);
    applyAppearance();
    connect(window_, &KXMainWindow::appearanceChanged, this, &KXAppDelegate::applyAppearance);
}

void KXAppDelegate::applyAppearance() {
    const bool dark = KXAppearance::isDarkMode(window_);
    bottomBar_->setStartingColor(dark ? QColor(0x3a, 0x3c, 0x41) : QColor::fromRgbF(0.95f, 0.95f, 0.95f));
    bottomBar_->setEndingColor(dark ? QColor(0x2e, 0x30, 0x34) : QColor::fromRgbF(0.86f, 0.86f, 0.86f));
}

// Detaching the delegate before the reset means nothing the manager does while it winds down calls
// back into this half-destroyed object.
KXAppDelegate::~KXAppDelegate() {
    if (sharedDelegate() == this) sharedDelegate() = nullptr;
    // The engine cancels a running job and waits for its worker.
    if (docuvaneManager_) docuvaneManager_->setDelegate(nullptr);
    docuvaneManager_.reset();
    sourceFileViewController_->setDelegate(nullptr);
    settingsViewController_->setDelegate(nullptr);
    // The controllers are children of widgets inside the window, so they go with it; their
    // delegates were cleared just before.
    delete window_;
}

// The Convert shortcut and the bar's button share startOrStopConversion. The settings toggle
// starts checked, matching the visible pane. The support items exist only when their address is
// non-empty at build time.
void KXAppDelegate::buildMenus() {
    QMenuBar* menus = window_->menuBar();
    QMenu* file = menus->addMenu(localized("&File"));
    file->addAction(localized("Add Files…"), QKeySequence::Open, sourceFileViewController_,
                    &KXSourceFileViewController::sourceFileBrowse);
    file->addAction(localized("Convert"), QKeySequence(Qt::CTRL | Qt::Key_Return), this,
                    &KXAppDelegate::startOrStopConversion);
    file->addSeparator();
    file->addAction(localized("Show in File Manager"), sourceFileViewController_,
                    &KXSourceFileViewController::sourceFileRevealInFinder);
    file->addAction(localized("Show Output in File Manager"), sourceFileViewController_,
                    &KXSourceFileViewController::outputFileRevealInFinder);
    file->addSeparator();
    file->addAction(localized("Remove"), QKeySequence::Delete, sourceFileViewController_,
                    &KXSourceFileViewController::sourceFileRemoveItemFromQueue);
    file->addAction(localized("Remove All"), sourceFileViewController_,
                    &KXSourceFileViewController::sourceFileRemoveAllFromQueue);
    file->addSeparator();
    file->addAction(localized("Quit"), QKeySequence::Quit, window_, &QWidget::close);
    QMenu* edit = menus->addMenu(localized("&Edit"));
    edit->addAction(localized("Preferences…"), QKeySequence(Qt::CTRL | Qt::Key_Comma), this, &KXAppDelegate::showPreferences);
    QMenu* view = menus->addMenu(localized("&View"));
    settingsToggle_ = view->addAction(localized("Show Settings"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S), this,
                                      &KXAppDelegate::showOrHidenSettingView);
    settingsToggle_->setCheckable(true);
    settingsToggle_->setChecked(true);
    QMenu* help = menus->addMenu(localized("&Help"));
    QAction* sample = help->addAction(localized("Add the Sample PDF"), this, &KXAppDelegate::support_copySampleFiles);
    sample->setObjectName("support_copySampleFiles");
    // Disabled when the sample is not among the resources; support_copySampleFiles then also does
    // nothing.
    sample->setEnabled(kx::resourcePath("Getting Started", "pdf").has_value());
    if (!supportMailAddress().isEmpty())
        help->addAction(localized("Technical Support…"), this, &KXAppDelegate::support_TechnicalSupport)
            ->setObjectName("support_TechnicalSupport");
    if (!reviewPageAddress().isEmpty())
        help->addAction(localized("Write a Review…"), this, &KXAppDelegate::support_openInAppStore)
            ->setObjectName("support_openInAppStore");
    help->addSeparator();
    help->addAction(localized("About Docuvane"), this, &KXAppDelegate::showAbout);
}

// Closing the window does not quit by itself; the closed signal quits only when
// applicationShouldTerminateAfterLastWindowClosed says so.
void KXAppDelegate::applicationDidFinishLaunching() {
    sharedDelegate() = this;
    docuvaneManager_ = std::make_unique<KXDocuvaneManager>();
    docuvaneManager_->setDelegate(this);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    connect(window_, &KXMainWindow::closed, this, [this] {
        if (applicationShouldTerminateAfterLastWindowClosed()) QCoreApplication::quit();
    });
    // Restores the pane state that showOrHidenSettingView stores on every toggle; false when
    // nothing was stored.
    if (KXCUtilities::boolValueForKey(setttings_isHiddenSettings, false)) hidenSettingView();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void KXAppDelegate::applicationOpenFiles(const QStringList& paths) {
    // An empty list adds nothing and leaves the check queue alone.
    if (!paths.isEmpty()) sourceFileViewController_->addFilesToCheckQueue(paths);
}

void KXAppDelegate::updateWindowTitle(int count) {
    // For example, three items give "Docuvane (3)"; zero gives the plain name.
    window_->setWindowTitle(count > 0 ? QString("Docuvane (%1)").arg(count) : QString("Docuvane"));
}

// The three images are found by name from the look: for cancel true, "btn-cancel",
// "btn-cancel-down" and "btn-cancel-hover". They are drawn at the button's present size and pixel
// ratio.
void KXAppDelegate::setButtonState(bool cancel) {
    showingCancel_ = cancel;
    const char* look = cancel ? "btn-cancel" : "btn-convert";
    const QSize size = btn_convert_->size();
    const qreal ratio = btn_convert_->devicePixelRatioF();
    btn_convert_->setButtonTitle(localized(cancel ? "Cancel" : "Convert"));
    btn_convert_->setButtonTitleLeftMargin(20.0);
    btn_convert_->setNormalImage(KXNamedImages::image(look, size, ratio));
    btn_convert_->setMouseDownImage(KXNamedImages::image(std::string(look) + "-down", size, ratio));
    btn_convert_->setMouseInImage(KXNamedImages::image(std::string(look) + "-hover", size, ratio));
    btn_convert_->update();
}

// Three cases. An empty list opens the file browser. A usable output folder starts or stops at
// once. Otherwise the pane asks for a folder, and
// KXSettingsViewControllerDidCreationFirstOutputDirectory continues with startOrStopConversionGo.
void KXAppDelegate::startOrStopConversion() {
    if (sourceFileViewController_->ma_sourceItems().empty()) return sourceFileViewController_->sourceFileBrowse();
    if (KXSandBoxUtilities::isReadAndWritableUserSelectedOutputURLBookmark()) return startOrStopConversionGo();
    // A folder first; once it is chosen, the pane's delegate call goes on as this press would have.
    settingsViewController_->browseOutputDirectryBeforeConversion();
}

void KXAppDelegate::startOrStopConversionGo() {
    // Before launch there is no manager, and a press does nothing.
    if (!docuvaneManager_) return;
    if (!sourceFileViewController_->ma_sourceItems().empty() && !docuvaneManager_->isConverting()) {
        doStartConversion();
        return;
    }
    // Reached while a conversion runs, or when the list was emptied before the press went on: both
    // end with the Convert look.
    docuvaneManager_->stopConversion();
    setButtonState(false);
    settingsViewController_->updateUI();
}

void KXAppDelegate::doStartConversion() {
    // The manager gets the list's items as they are now; items added later wait for the next
    // start.
    docuvaneManager_->setMa_sourceItems(sourceFileViewController_->ma_sourceItems());
    docuvaneManager_->startConversion();
    // An empty batch has ended already.
    setButtonState(docuvaneManager_->isConverting());
}

// ---- Job events ----

double KXAppDelegate::pageProgress(std::uint64_t finished, std::size_t pageCount) {
    // With no pages the bar still shows 0.1. Otherwise the share is scaled to at most 85, leaving
    // room for the 90 of will-save and the 100 of the end. For example, 5 of 10 pages gives 50 ×
    // 0.85 = 42.5; 0 of 10 gives 0, raised to 0.1.
    if (pageCount == 0) return double(0.1f);
    const float share = static_cast<float>(finished) * 100.0f / static_cast<float>(pageCount);
    return std::max(static_cast<double>(0.1f), static_cast<double>(share) * 0.85);
}

void KXAppDelegate::KXDocuvaneManagerWillStartConversion(KXDocuvaneManager&) {
    sourceFileViewController_->resetBeforeConversion();
}

// Selects the row so the settings pane shows the item being converted, and starts its bar at 1.
void KXAppDelegate::didStartConversion(KXDocuvaneManager&, const std::shared_ptr<KXSourceFileItem>& item, const KXError*) {
    sourceFileViewController_->selectTableRowWithItem(item);
    sourceFileViewController_->updateConversion(item, 1.0);
    settingsViewController_->updateUI();
}

void KXAppDelegate::didConversion(KXDocuvaneManager& manager, const std::shared_ptr<KXSourceFileItem>& item,
                                  std::uint64_t, std::uint64_t, std::uint64_t finshedWordPageCount) {
    // Measured against the pages the job started with.
    sourceFileViewController_->updateConversion(item, pageProgress(finshedWordPageCount, manager.currentConvertPageCount()));
}

void KXAppDelegate::didConversionWillSaveDoc(KXDocuvaneManager&, const std::shared_ptr<KXSourceFileItem>& item) {
    // Between the 85 that page progress can reach and the 100 of the end.
    sourceFileViewController_->updateConversion(item, 90.0);
}

void KXAppDelegate::didEndConversion(KXDocuvaneManager&, const std::shared_ptr<KXSourceFileItem>& item,
                                     const KXError* error) {
    sourceFileViewController_->updateConversion(item, 100.0);
    settingsViewController_->updateUI();
    // The error is not looked at: a failed or cancelled job wrote nothing, so its open fails and
    // the file manager, asked to show a path where nothing stands, shows nothing.
    (void)error;
    // Nothing is opened without an item, or when the preference is off.
    if (!item || !KXPreferences::sharedInstance().openFileAfterConversion()) return;
    const QString output = QString::fromStdString(item->outputPath());
    // When the default application cannot open the output, the file manager is asked to show it
    // instead.
    if (!KXWorkspace::openFile(output)) KXWorkspace::selectFile(output);
}

void KXAppDelegate::KXDocuvaneManagerDidEndConversion(KXDocuvaneManager&) {
    sourceFileViewController_->updateConversion(nullptr, 0.0);
    // The whole batch has ended, so the button goes back to Convert whatever the last job's
    // outcome was.
    setButtonState(false);
    settingsViewController_->updateUI();
    window_->raise();
}

void KXAppDelegate::KXSourceFileViewControllerDidUpdateSelection(KXSourceFileViewController& list) {
    settingsViewController_->setSourceFileItem(list.selectedItem());
}

void KXAppDelegate::KXSourceFileViewControllerWillRemoveItems(KXSourceFileViewController&,
                                                             const KXSourceFileViewController::Items& items) {
    // Items leaving the list are cancelled in the manager first, so no job goes on for an item
    // that is gone.
    if (docuvaneManager_) docuvaneManager_->cancelConvertItems(items);
}

void KXAppDelegate::KXSettingsViewControllerDidUpdateSettings(KXSettingsViewController& pane) {
    // With "apply to all" checked and an item shown, that item's format and image type are copied
    // to every item in the list.
    if (pane.btn_outputApplyToAll()->isChecked() && pane.sourceFileItem())
        sourceFileViewController_->applyFormatToAllData(pane.sourceFileItem()->settings_outputFormat(),
                                                        pane.sourceFileItem()->settings_outputFormat_imageType());
    sourceFileViewController_->reloadTableView();
}

// The folder was chosen because of a Convert press; this goes on with that press.
void KXAppDelegate::KXSettingsViewControllerDidCreationFirstOutputDirectory(KXSettingsViewController&) {
    startOrStopConversionGo();
}

// ---- The settings pane ----

// At start: the window takes its minimum width, without animation.
void KXAppDelegate::hidenSettingView() {
    // Writes nothing to the settings store, unlike a toggle.
    rightView_->hide();
    paneLine_->hide();
    window_->resize(kLeftMinimumWidth, window_->height());
    settingsToggle_->setChecked(false);
}

// The window grows or shrinks by the pane's width in an animation; the list keeps its width. Shown,
// the pane stands at the window's right edge at once and the list narrows by the pane's width, then
// widens again as the window grows; hidden, the pane goes at once and the window shrinks to the list.
void KXAppDelegate::showOrHidenSettingView() {
    // A toggle during the last one's animation starts from where that one ends.
    if (paneAnimation_) paneAnimation_->setCurrentTime(paneAnimation_->duration());
    // The divider goes with the pane, so the window changes by both; with a 2-pixel divider that
    // is 332.
    const int pane = kSettingsWidth + paneLine_->sizeHint().width();
    const QSize from = window_->size();
    QSize to = from;
    // Hidden now, so this press shows the pane.
    if (rightView_->isHidden()) {
        // The list fills the window while the pane is hidden; read the window, whose width is set at
        // once, not the list, which takes it only when the layout next runs.
        to.setWidth(std::min(from.width() + pane, window_->maximumWidth()));
        // For example, with a 540-wide window and a 332-wide pane, the window aims for 872 (capped
        // at its maximum width). The list may shrink to 208 so the pane fits at once; the finished
        // handler below puts its minimum back to 540.
        leftView_->setMinimumWidth(std::max(0, from.width() - pane));
        paneLine_->show();
        rightView_->show();
        settingsToggle_->setChecked(true);
    } else {
        // The window shrinks to the list's present width, never below the list's minimum.
        to.setWidth(std::max(leftView_->width(), kLeftMinimumWidth));
        rightView_->hide();
        paneLine_->hide();
        settingsToggle_->setChecked(false);
    }
    // Parented to the window, and deleted when it stops (DeleteWhenStopped below).
    auto* animation = new QPropertyAnimation(window_, "size", window_);
    animation->setObjectName("settingsViewAnimation");
    animation->setDuration(kPaneAnimationMilliseconds);
    animation->setStartValue(from);
    animation->setEndValue(to);
    connect(animation, &QPropertyAnimation::finished, leftView_, [list = leftView_] { list->setMinimumWidth(kLeftMinimumWidth); });
    paneAnimation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    // Stored on every toggle, so the next launch starts with the same pane state.
    KXSettingsStore& store = KXSettingsStore::standardUserDefaults();
    store.setBool(setttings_isHiddenSettings, rightView_->isHidden());
    store.synchronize();
}

void KXAppDelegate::showPreferences() { KXPreferencesWindowController::sharedInstance().showWindow(); }

void KXAppDelegate::showAbout() { KXAboutWindowController::sharedInstance().showWindow(); }

void KXAppDelegate::support_copySampleFiles() {
    // The sample goes through the same check queue as files the user adds.
    if (auto sample = kx::resourcePath("Getting Started", "pdf"))
        sourceFileViewController_->addFilesToCheckQueue({QString::fromStdString(*sample)});
}

// ---- Support ----

namespace {

// Empty when nothing is set: supportMailAddress then uses the address built into the application.
std::optional<QString>& mailOverride() {
    static std::optional<QString> mail;
    return mail;
}

std::optional<QString>& reviewOverride() {
    static std::optional<QString> review;
    return review;
}

// The user's full name from the account database, else the login name.
QString fullUserName() {
    // When the account cannot be found, the login name comes from USER.
    const passwd* account = ::getpwuid(::getuid());
    if (!account) return qEnvironmentVariable("USER");
    // Only the first comma-separated part of the account's comment field is used: "Full
    // Name,Office,Phone" gives "Full Name". An empty part falls back to the login name.
    const QString name = QString::fromLocal8Bit(account->pw_gecos ? account->pw_gecos : "").section(',', 0, 0).trimmed();
    return name.isEmpty() ? QString::fromLocal8Bit(account->pw_name) : name;
}

}  // namespace

// An empty result hides the help button and the support menu item while the window is built.
QString KXAppDelegate::supportMailAddress() { return mailOverride().value_or(QString(KX_SUPPORT_MAIL)); }

QString KXAppDelegate::reviewPageAddress() { return reviewOverride().value_or(QString(KX_REVIEW_PAGE)); }

// A nullopt puts the built-in value back. The menus and the help button keep what they read when
// the window was built; only the actions read the new values when clicked.
void KXAppDelegate::setSupportAddresses(std::optional<QString> mail, std::optional<QString> reviewPage) {
    mailOverride() = std::move(mail);
    reviewOverride() = std::move(reviewPage);
}

QUrl KXAppDelegate::technicalSupportMail() {
    // The subject reads "Docuvane - " followed by the version and ": Technical Support".
    const QString subject = QString("Docuvane") + QString(" - %1: %2").arg(KX_VERSION, "Technical Support");
    const QLocale locale = QLocale::system();
    QString body = "\n \n \n \n \nMy Device Short Info:\n ";
    body += QString("User Name:%1\n ").arg(fullUserName());
    body += QString("Devie Model:%1\n ").arg(QString::fromStdString(KXHardwareModelString()));
    body += QString("System Version:%1\n ").arg(QString::fromStdString(KXSystemVersionString()));
    body += QString("Country:%1\n ").arg(QLocale::territoryToCode(locale.territory()));
    body += QString("Language:%1\n ").arg(QLocale::languageToCode(locale.language()));
    // Each part escaped whole, so that an "&" or "=" of the text cannot end it.
    const QByteArray address = "mailto:" + QUrl::toPercentEncoding(supportMailAddress(), "@") + "?" +
                               "SUBJECT=" + QUrl::toPercentEncoding(subject) + "&" +
                               "BODY=" + QUrl::toPercentEncoding(body);
    // The bytes are already encoded, so they are parsed as they stand, with no second encoding.
    return QUrl::fromEncoded(address, QUrl::StrictMode);
}

void KXAppDelegate::support_TechnicalSupport() {
    // Checked again when clicked, since the address may have been cleared after the menu was
    // built.
    if (!supportMailAddress().isEmpty()) KXWorkspace::openURL(technicalSupportMail());
}

void KXAppDelegate::support_openInAppStore() {
    // Checked again when clicked, since the address may have been cleared after the menu was
    // built; it opens as a plain URL.
    if (!reviewPageAddress().isEmpty()) KXWorkspace::openURL(QUrl(reviewPageAddress()));
}
