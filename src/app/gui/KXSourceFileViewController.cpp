/*
 * Keeps the list of source files, shows it in a table, and runs every addition through a queue
 * that checks each file before it is listed. The model and the cell view hold no items of their
 * own: they read ma_sourceItems_ through the controller, so model_->reload() has to follow every
 * change to that vector. File paths from the panel, from drops on the list or on the empty
 * message, and from addFilesToCheckQueue become AddRequests. These are checked one at a time by
 * continueCheckPDFPassword, which hands unreadable or print-locked PDFs to window-modal sheets and
 * carries on through sheetEnded once a sheet closes. Row moves, removals, progress display, the
 * context menu and the support alert each restore or report the selection when they are done.
 */
#include "app/gui/KXSourceFileViewController.h"

#include <QAbstractListModel>
#include <QDataStream>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "app/gui/KXAppDelegate.h"
#include "app/gui/KXAppearance.h"
#include "app/gui/KXFilePanels.h"
#include "app/gui/KXNamedImages.h"
#include "app/gui/KXSourceTableCellView.h"
#include "app/gui/KXSourceTableView.h"
#include "app/gui/KXWorkspace.h"
#include "app/jobs/KXLocalized.h"
#include "pdf/KXCPDFUtilities.h"
#include "platform/FileSystem.h"

namespace kx::detail {

// The table's data source: one row per item of the list; drops and drags go to the controller.
class SourceListModel : public QAbstractListModel {
public:
    // The model is parented to the controller and keeps only a pointer to it, so each query reads
    // the controller's current list.
    explicit SourceListModel(KXSourceFileViewController* controller) : QAbstractListModel(controller), controller_(controller) {}

    int rowCount(const QModelIndex& parent) const override {
        // The list is flat: only the invisible root has rows, and any valid parent has none.
        return parent.isValid() ? 0 : static_cast<int>(controller_->ma_sourceItems().size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // The bound check makes an index that outlived a removal return an empty value rather than
        // read past the vector.
        if (!index.isValid() || index.row() >= rowCount({})) return {};
        const auto& item = controller_->ma_sourceItems()[static_cast<size_t>(index.row())];
        // The file's name is also the row's tool tip.
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return QString::fromStdString(pathFileName(item->sourcePath()));
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // An invalid index stands for the space around the rows, and only that space takes drops;
        // rows themselves can be dragged but not dropped onto.
        if (!index.isValid()) return Qt::ItemIsDropEnabled;
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
    }
    // Two kinds of drop are handled: rows moved inside the list, and files given as URLs.
    QStringList mimeTypes() const override { return {KXSourceFileViewController::movedRowsType, "text/uri-list"}; }
    QMimeData* mimeData(const QModelIndexList& indexes) const override {
        std::vector<int> rows;
        // Rows are passed in the order the view gives them; moveRows sorts them and removes
        // duplicates later.
        for (const QModelIndex& index : indexes) rows.push_back(index.row());
        return controller_->mimeDataForRows(rows);
    }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    // Rows dragged from the list can only be moved, never copied.
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    bool canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex& parent) const override {
        if (parent.isValid() || !data) return false;  // onto a row: refused
        return data->hasFormat(KXSourceFileViewController::movedRowsType) || data->hasUrls();
    }
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override {
        // The check is repeated because a drop must be refused here for the same reasons it is
        // refused there; a row of -1 is handled by acceptDrop as the end of the list.
        if (!canDropMimeData(data, action, row, column, parent)) return false;
        return controller_->acceptDrop(data, row);
    }
    // A reset tells the view that every row may have changed, and it also clears the view's
    // selection, which is why callers restore the selection after calling this.
    void reload() {
        beginResetModel();
        endResetModel();
    }

private:
    KXSourceFileViewController* controller_;
};

}  // namespace kx::detail

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
QString localized(const char* text) { return q(kx_sharedLocalized(text)); }

}  // namespace

KXSourceFileViewController::KXSourceFileViewController(QWidget* parent) : QWidget(parent) {
    model_ = new kx::detail::SourceListModel(this);
    tv_sourceFileList_ = new KXSourceTableView(this);
    cellView_ = new KXSourceTableCellView(this);
    tv_sourceFileList_->setModel(model_);
    tv_sourceFileList_->setItemDelegate(cellView_);
    // The cell view gets a row's item through this callback, which returns null for a row outside
    // the list.
    cellView_->itemAtRow = [this](int row) -> std::shared_ptr<KXSourceFileItem> {
        if (row < 0 || row >= static_cast<int>(ma_sourceItems_.size())) return nullptr;
        return ma_sourceItems_[static_cast<size_t>(row)];
    };
    // Builds the painting state of one row: hover for every row, and progress with spinner phase
    // only for the row whose item is progressItem_.
    cellView_->rowState = [this](int row) {
        KXSourceTableCellView::RowState state;
        state.mouseInside = row == tv_sourceFileList_->hoveredRow();
        if (progressItem_ && row >= 0 && row < static_cast<int>(ma_sourceItems_.size()) &&
            ma_sourceItems_[static_cast<size_t>(row)] == progressItem_) {
            state.showsProgress = true;
            state.progress = progressValue_;
            state.spinnerPhase = spinnerPhase_;
        }
        return state;
    };
    connect(cellView_, &KXSourceTableCellView::KXSourceTableCellViewDidPressRemove, this,
            [this](const std::shared_ptr<KXSourceFileItem>& item) { removeItemsFromTable({item}); });
    connect(tv_sourceFileList_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { reportSelectionIfChanged(); });
    connect(tv_sourceFileList_, &KXSourceTableView::contextMenuAtRow, this, &KXSourceFileViewController::showContextMenu);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tv_sourceFileList_);

    // The message over the empty list; files dropped on it are added like files dropped on the list.
    nv_emptyMsg_ = new KXDragDropView(this);
    // The message is a sibling laid over the table rather than part of the layout; resizeEvent and
    // updateEmptyMessage keep its geometry equal to the table's.
    nv_emptyMsg_->setObjectName("nv_emptyMsg");
    nv_emptyMsg_->setDelegate(this);
    // Needed so that the style-sheet background set in applyAppearance is painted on this widget.
    nv_emptyMsg_->setAttribute(Qt::WA_StyledBackground);
    auto* emptyLayout = new QVBoxLayout(nv_emptyMsg_);
    emptyLayout->addStretch(1);
    auto* icon = new QLabel(nv_emptyMsg_);
    icon->setPixmap(KXNamedImages::image("icon_pdf", QSize(72, 72), devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(icon);
    auto* message = emptyTitle_ = new QLabel(localized("Drop PDF files here"), nv_emptyMsg_);
    message->setAlignment(Qt::AlignCenter);
    QFont big = message->font();
    big.setPixelSize(18);
    big.setWeight(QFont::DemiBold);
    message->setFont(big);
    emptyLayout->addWidget(message);
    auto* hint = emptyHint_ =
        new QLabel(localized("or add them with the button below. Locked PDFs ask for their password."), nv_emptyMsg_);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    emptyLayout->addWidget(hint);
    auto* add = new QPushButton(localized("Add Files…"), nv_emptyMsg_);
    add->setObjectName("btn_emptyAddFiles");
    connect(add, &QPushButton::clicked, this, &KXSourceFileViewController::sourceFileBrowse);
    auto* addRow = new QHBoxLayout;
    addRow->addStretch(1);
    addRow->addWidget(add);
    addRow->addStretch(1);
    emptyLayout->addLayout(addRow);
    emptyLayout->addStretch(1);

    spinnerTimer_ = new QTimer(this);
    // Twelve phases at 90 ms each make one turn of the spinner take 1.08 s; only the table's
    // viewport is repainted on each tick.
    spinnerTimer_->setInterval(90);
    connect(spinnerTimer_, &QTimer::timeout, this, [this] {
        spinnerPhase_ = (spinnerPhase_ + 1) % 12;
        tv_sourceFileList_->viewport()->update();
    });

    contextMenu_ = new QMenu(this);
    // The colours are set once here and again on each palette change; the empty message starts out
    // visible because the list is empty.
    applyAppearance();
    updateEmptyMessage();
}

void KXSourceFileViewController::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A palette change, such as a switch between light and dark appearance, reapplies the empty
    // message's colours.
    if (event->type() == QEvent::PaletteChange) applyAppearance();
}

void KXSourceFileViewController::applyAppearance() {
    // A pale yellow, or in the dark appearance a dark amber, that does not glare beside the rows.
    const bool dark = KXAppearance::isDarkMode(this);
    nv_emptyMsg_->setStyleSheet(dark ? "#nv_emptyMsg { background: #3a3322; }" : "#nv_emptyMsg { background: #fff8dc; }");
    emptyTitle_->setStyleSheet(dark ? "color: #f1e2b3;" : "color: #5b4a16;");
    emptyHint_->setStyleSheet(dark ? "color: #cfbf90;" : "color: #7a6a3a;");
}

KXSourceFileViewController::~KXSourceFileViewController() = default;

void KXSourceFileViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps the empty message covering the table whenever the controller is resized.
    nv_emptyMsg_->setGeometry(tv_sourceFileList_->geometry());
}

KXSourceFileViewController::Items KXSourceFileViewController::selectedItems() const {
    Items items;
    QModelIndexList rows = tv_sourceFileList_->selectionModel()->selectedRows();
    // The selection model yields rows in the order they were selected; sorting gives items in list
    // order instead.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : rows)
        if (index.row() < static_cast<int>(ma_sourceItems_.size()))
            items.push_back(ma_sourceItems_[static_cast<size_t>(index.row())]);
    return items;
}

std::shared_ptr<KXSourceFileItem> KXSourceFileViewController::selectedItem() const {
    Items items = selectedItems();
    // With several rows selected, the item lowest in the list is returned, not the one clicked
    // last: with rows 2 and 5 selected, row 5's item.
    return items.empty() ? nullptr : items.back();
}

std::shared_ptr<KXSourceFileItem> KXSourceFileViewController::clickedItem() const {
    // The row the table view records as clicked, as for a context menu; null when that row is
    // outside the list.
    const int row = tv_sourceFileList_->clickedRow();
    if (row < 0 || row >= static_cast<int>(ma_sourceItems_.size())) return nullptr;
    return ma_sourceItems_[static_cast<size_t>(row)];
}

// ---- Adding files ----

void KXSourceFileViewController::addFilesToCheckQueue(const QStringList& paths) {
    // A path may name a folder, which CreateSourceItemsOfFileOrDirectoryAtPath expands into
    // several items; all of them form one request whose row is left at its default.
    AddRequest request;
    for (const QString& path : paths)
        for (auto& item : KXSourceFileItem::CreateSourceItemsOfFileOrDirectoryAtPath(path.toStdString()))
            request.items.push_back(std::move(item));
    enqueue(std::move(request));
}

void KXSourceFileViewController::sourceFileBrowse() {
    KXFilePanels::chooseFiles(window(), localized("Select PDF files for conversion:"), localized("Select"),
                              [this](const QStringList& paths) {
                                  // An empty list of paths adds nothing.
                                  if (paths.isEmpty()) return;
                                  AddRequest request;
                                  for (const QString& path : paths)
                                      if (auto item = KXSourceFileItem::initWithPath(path.toStdString()))
                                          request.items.push_back(std::move(item));
                                  // Checked half a second after the panel has gone.
                                  ++panelRequestsWaiting_;
                                  // The lambda is mutable so that the captured request can be
                                  // moved into enqueue.
                                  QTimer::singleShot(500, this, [this, request = std::move(request)]() mutable {
                                      --panelRequestsWaiting_;
                                      enqueue(std::move(request));
                                  });
                              });
}

void KXSourceFileViewController::KXDragDropViewOpenFiles(KXDragDropView&, const QStringList& paths) {
    AddRequest request;
    request.row = 0;
    // Items are taken from the last path to the first because each is inserted at row 0: for A, B,
    // C the inserts go C, B, A, which leaves A, B, C at the top of the list.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it)
        if (auto item = KXSourceFileItem::initWithPath(it->toStdString())) request.items.push_back(std::move(item));
    enqueue(std::move(request));
}

bool KXSourceFileViewController::acceptDrop(const QMimeData* data, int row) {
    if (!data) return false;
    if (data->hasFormat(movedRowsType)) {
        // The bytes are a QList<int> written by mimeDataForRows with QDataStream; moveRows drops
        // any row that is not in the list.
        QByteArray bytes = data->data(movedRowsType);
        QDataStream stream(&bytes, QIODevice::ReadOnly);
        QList<int> rows;
        stream >> rows;
        moveRows(std::vector<int>(rows.begin(), rows.end()), row);
        return true;
    }
    if (data->hasUrls()) {
        // Items are made from the last name to the first and each is inserted at the drop row, so
        // the files land in the order they were dropped.
        QStringList paths;
        for (const QUrl& url : data->urls())
            if (url.isLocalFile()) paths << url.toLocalFile();
        // A drop made only of non-local URLs is still accepted, but it adds nothing.
        if (paths.isEmpty()) return true;
        AddRequest request;
        // A row of -1, a drop below the last row, means the end of the list.
        request.row = row < 0 ? static_cast<int>(ma_sourceItems_.size()) : row;
        for (auto it = paths.rbegin(); it != paths.rend(); ++it)
            if (auto item = KXSourceFileItem::initWithPath(it->toStdString())) request.items.push_back(std::move(item));
        enqueue(std::move(request));
        return true;
    }
    return false;
}

QMimeData* KXSourceFileViewController::mimeDataForRows(const std::vector<int>& rows) const {
    // The new object is returned to Qt's drag machinery, which owns it from then on; it carries
    // only the moved rows and no file URLs.
    auto* data = new QMimeData;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << QList<int>(rows.begin(), rows.end());
    data->setData(movedRowsType, bytes);
    return data;
}

bool KXSourceFileViewController::isAddingFiles() const {
    // True while any stage of adding is under way: a sheet is open, its continuation is scheduled,
    // a panel's request is in its delay, items are being checked or are checked but not yet added,
    // or requests are queued.
    return sheetOpen_ || checkScheduled_ || panelRequestsWaiting_ > 0 || !ma_readyToAddSourceItems_.empty() ||
           !ma_checkedSourceItems_.empty() || !pendingRequests_.empty();
}

void KXSourceFileViewController::enqueue(AddRequest request) {
    // Empty requests never enter the queue.
    if (request.items.empty()) return;
    pendingRequests_.push_back(std::move(request));
    startNextRequest();
}

void KXSourceFileViewController::startNextRequest() {
    // A request waits while another one is being checked or its sheet is open.
    if (sheetOpen_ || !ma_readyToAddSourceItems_.empty() || pendingRequests_.empty()) return;
    AddRequest request = std::move(pendingRequests_.front());
    pendingRequests_.pop_front();
    ma_readyToAddSourceItems_ = std::move(request.items);
    ma_checkedSourceItems_.clear();
    // The insertion row is fixed when the request starts; continueCheckPDFPassword lowers it later
    // if the list has shrunk meanwhile.
    readyToAddIndex_ = request.row < 0 ? static_cast<int>(ma_sourceItems_.size()) : request.row;
    continueCheckPDFPassword();
}

void KXSourceFileViewController::continueCheckPDFPassword() {
    // Each pass checks the front item: a readable PDF that is not locked moves to the checked
    // list, while any other file stops the loop at a sheet, and sheetEnded calls back here once
    // that sheet closes.
    while (!ma_readyToAddSourceItems_.empty()) {
        const std::shared_ptr<KXSourceFileItem> item = ma_readyToAddSourceItems_.front();
        const std::string& path = item->sourcePath();
        if (!KXCPDFUtilities::isPDFDocumentValidAtPath(path)) {
            // One alert names every file of the request that is no PDF, rather than one alert each.
            Items unsupported;
            // The front item is always included; every other waiting item is checked as well, so
            // one sheet covers all unreadable files left in the request.
            for (const auto& waiting : ma_readyToAddSourceItems_)
                if (waiting == item || !KXCPDFUtilities::isPDFDocumentValidAtPath(waiting->sourcePath()))
                    unsupported.push_back(waiting);
            return showUnsupportedSheet(unsupported);
        }
        // A PDF locked against printing stays at the front of the waiting list until the password
        // sheet's OK, Cancel or close removes it.
        if (KXCPDFUtilities::isPDFDocumentLockPritingAtPath(path)) return showPasswordSheet(item);
        ma_checkedSourceItems_.push_back(item);
        ma_readyToAddSourceItems_.erase(ma_readyToAddSourceItems_.begin());
    }
    if (!ma_checkedSourceItems_.empty()) {
        // Rows removed meanwhile may have moved the end of the list above the insertion row.
        readyToAddIndex_ = std::min(readyToAddIndex_, static_cast<int>(ma_sourceItems_.size()));
        // Moving out leaves the member in an unspecified state, so the clear that follows makes it
        // empty for the next request.
        Items checked = std::move(ma_checkedSourceItems_);
        ma_checkedSourceItems_.clear();
        // All items of the request that passed are inserted in one batch at the request's row.
        addSourceItemsToTable(checked, readyToAddIndex_);
    }
    // The waiting list is empty here, so the next queued request, if any, can start.
    startNextRequest();
}

void KXSourceFileViewController::buildSheets() {
    // Both sheets are built together on first use, so checking one of them is enough.
    if (win_unsupported_) return;
    auto makeSheet = [this](const QString& name) {
        // Window-modal dialogs parented to the main window; they are opened with open(), so
        // nothing blocks while one is shown.
        auto* sheet = new QDialog(window());
        sheet->setObjectName(name);
        sheet->setWindowModality(Qt::WindowModal);
        sheet->setWindowTitle("Docuvane");
        sheet->setMinimumWidth(440);
        return sheet;
    };
    // Fills in the icon, title, info and message labels through the reference parameters and
    // returns the layout so each sheet can add its own widgets below them.
    auto header = [](QDialog* sheet, QLabel*& icon, QLabel*& title, QLabel*& info, QLabel*& text, const QString& message) {
        auto* layout = new QVBoxLayout(sheet);
        auto* top = new QHBoxLayout;
        icon = new QLabel(sheet);
        icon->setFixedSize(64, 64);
        top->addWidget(icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        title = new QLabel(sheet);
        QFont bold = title->font();
        bold.setWeight(QFont::DemiBold);
        title->setFont(bold);
        info = new QLabel(sheet);
        KXAppearance::makeSecondary(info);
        text = new QLabel(message, sheet);
        text->setWordWrap(true);
        texts->addWidget(title);
        texts->addWidget(info);
        texts->addSpacing(6);
        texts->addWidget(text);
        top->addLayout(texts, 1);
        layout->addLayout(top);
        return layout;
    };

    win_unsupported_ = makeSheet("win_unsupported");
    QVBoxLayout* unsupported = header(win_unsupported_, btn_unsupported_sourceIcon_, tf_unsupported_sourceTitle_,
                                      tf_unsupported_sourceInfo_, tf_unsupported_message_,
                                      localized("This file is not a PDF document that can be read, so it can't be converted."));
    auto* unsupportedButtons = new QDialogButtonBox(win_unsupported_);
    QPushButton* open = unsupportedButtons->addButton(localized("Open"), QDialogButtonBox::ActionRole);
    QPushButton* discard = unsupportedButtons->addButton(localized("Discard"), QDialogButtonBox::AcceptRole);
    open->setObjectName("btn_unsupported_open");
    discard->setObjectName("btn_unsupported_discard");
    // Enter discards the files, because Open leaves the sheet up.
    discard->setDefault(true);
    connect(open, &QPushButton::clicked, this, &KXSourceFileViewController::openCheckSourceItem);
    connect(discard, &QPushButton::clicked, this, &KXSourceFileViewController::discardUnsupportedFile);
    // The list of file names is shown only when the sheet covers more than one file.
    lv_unsupported_files_ = new QListWidget(win_unsupported_);
    lv_unsupported_files_->setObjectName("lv_unsupported_files");
    lv_unsupported_files_->setSelectionMode(QAbstractItemView::NoSelection);
    lv_unsupported_files_->setFocusPolicy(Qt::NoFocus);
    lv_unsupported_files_->hide();
    unsupported->addWidget(lv_unsupported_files_);
    btn_unsupported_open_ = open;
    unsupported->addWidget(unsupportedButtons);
    // finished fires on every way of closing, including Escape, so sheetEnded always runs.
    connect(win_unsupported_, &QDialog::finished, this, [this] { sheetEnded(); });

    win_inputPassword_ = makeSheet("win_inputPassword");
    QVBoxLayout* password = header(win_inputPassword_, btn_inputPassword_sourceIcon_, tf_inputPassword_sourceTitle_,
                                   tf_inputPassword_sourceInfo_, tf_inputPassword_message_,
                                   localized("This PDF is protected. Enter its password to add it to the list:"));
    tf_inputPassword_inputPassowrd_ = new QLineEdit(win_inputPassword_);
    tf_inputPassword_inputPassowrd_->setEchoMode(QLineEdit::Password);
    tf_inputPassword_inputPassowrd_->setObjectName("tf_inputPassword_inputPassowrd");
    password->addWidget(tf_inputPassword_inputPassowrd_);
    tf_inputPassword_passwordInfo_ = new QLabel(localized("The password is wrong, or the PDF may not be printed."), win_inputPassword_);
    tf_inputPassword_passwordInfo_->setObjectName("tf_inputPassword_passwordInfo");
    tf_inputPassword_passwordInfo_->setWordWrap(true);
    KXAppearance::makeWarning(tf_inputPassword_passwordInfo_);
    tf_inputPassword_passwordInfo_->hide();
    password->addWidget(tf_inputPassword_passwordInfo_);
    auto* passwordButtons = new QDialogButtonBox(win_inputPassword_);
    QPushButton* cancel = passwordButtons->addButton(localized("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton* ok = passwordButtons->addButton(localized("OK"), QDialogButtonBox::AcceptRole);
    cancel->setObjectName("btn_inputPassword_cancel");
    ok->setObjectName("btn_inputPassword_ok");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &KXSourceFileViewController::finishInputPassword);
    connect(cancel, &QPushButton::clicked, this, &KXSourceFileViewController::cancelInputPassword);
    // Typing hides the wrong-password warning and shrinks the sheet back.
    connect(tf_inputPassword_inputPassowrd_, &QLineEdit::textEdited, this, [this] {
        tf_inputPassword_passwordInfo_->hide();
        fitSheetToItsTexts(win_inputPassword_);
    });
    password->addWidget(passwordButtons);
    // As with the other sheet, every close leads to sheetEnded.
    connect(win_inputPassword_, &QDialog::finished, this, [this] { sheetEnded(); });
}

void KXSourceFileViewController::showUnsupportedSheet(const Items& items) {
    buildSheets();
    unsupportedItems_ = items;
    // With several files, Open would apply to the first; the Open button is hidden in that case,
    // though.
    readyToCheckItem_ = items.front();
    btn_unsupported_sourceIcon_->setPixmap(KXNamedImages::image("icon_unknown", QSize(64, 64), devicePixelRatioF()));
    lv_unsupported_files_->clear();
    if (items.size() == 1) {
        tf_unsupported_sourceTitle_->setText(q(kx::pathFileName(items.front()->sourcePath())));
        tf_unsupported_sourceInfo_->setText(q(items.front()->fileSizeString()));
        tf_unsupported_message_->setText(
            localized("This file is not a PDF document that can be read, so it can't be converted."));
    } else {
        // For several files the title gives their count and the info line gives their total size.
        tf_unsupported_sourceTitle_->setText(localized("%1 files").arg(items.size()));
        std::uint64_t size = 0;
        for (const auto& item : items) {
            lv_unsupported_files_->addItem(q(kx::pathFileName(item->sourcePath())));
            size += item->fileSize();
        }
        tf_unsupported_sourceInfo_->setText(q(KXSourceFileItem::fileSizeStringForSize(size)));
        tf_unsupported_message_->setText(
            localized("These files are not PDF documents that can be read, so they can't be converted."));
        // The name list shows at most eight rows and scrolls beyond that: three rows of 20 px with
        // a 1 px frame make 60 + 2 + 4 = 66 px.
        const int rows = std::min<int>(static_cast<int>(items.size()), 8);
        lv_unsupported_files_->setFixedHeight(lv_unsupported_files_->sizeHintForRow(0) * rows +
                                              2 * lv_unsupported_files_->frameWidth() + 4);
    }
    lv_unsupported_files_->setVisible(items.size() > 1);
    btn_unsupported_open_->setVisible(items.size() == 1);
    sheetOpen_ = true;
    // It stays false until a button handles the sheet; sheetEnded uses it to tell Escape or the
    // close button apart from Discard or Cancel.
    sheetHandled_ = false;
    fitSheetToItsTexts(win_unsupported_);
    win_unsupported_->open();
}

// A sheet takes the height its texts need at its width: word-wrapped texts report that height only
// for a given width, which a window's own sizing does not ask for, so they would be cut.
void KXSourceFileViewController::fitSheetToItsTexts(QDialog* sheet) {
    QLayout* layout = sheet->layout();
    // Activating first makes the layout's hints match the texts just set.
    layout->activate();
    // The sheet's current width, but never less than its minimum: a sheet not yet shown with a
    // minimum of 440 is measured at 440.
    const int width = std::max(sheet->width(), sheet->minimumWidth());
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                   : layout->totalSizeHint().height();
    // Setting the minimum as well stops the window from being made shorter than its texts need.
    sheet->setMinimumHeight(height);
    sheet->resize(width, height);
}

void KXSourceFileViewController::showPasswordSheet(const std::shared_ptr<KXSourceFileItem>& item) {
    buildSheets();
    readyToCheckItem_ = item;
    btn_inputPassword_sourceIcon_->setPixmap(KXNamedImages::image(item->sourceFileIcon(), QSize(64, 64), devicePixelRatioF()));
    tf_inputPassword_sourceTitle_->setText(q(kx::pathFileName(item->sourcePath())));
    tf_inputPassword_sourceInfo_->setText(q(item->fileSizeString()));
    tf_inputPassword_inputPassowrd_->clear();
    tf_inputPassword_passwordInfo_->hide();
    sheetOpen_ = true;
    sheetHandled_ = false;
    fitSheetToItsTexts(win_inputPassword_);
    win_inputPassword_->open();
    // Focus goes to the empty field so the password can be typed at once.
    tf_inputPassword_inputPassowrd_->setFocus();
}

void KXSourceFileViewController::finishInputPassword() {
    // Does nothing unless a sheet is open for an item, so a late click after the sheet has ended
    // is ignored.
    if (!readyToCheckItem_ || !sheetOpen_) return;
    const std::string password = tf_inputPassword_inputPassowrd_->text().toStdString();
    // Accepts the password only if it opens the PDF for printing; otherwise the sheet stays open
    // with the warning shown.
    if (!KXCPDFUtilities::isAllowPrintingPDFDcoumentAtPath(readyToCheckItem_->sourcePath(), password)) {
        tf_inputPassword_passwordInfo_->show();
        fitSheetToItsTexts(win_inputPassword_);
        // What is typed next replaces the wrong password rather than being appended to it, also
        // when OK was clicked and has the focus.
        tf_inputPassword_inputPassowrd_->setFocus();
        tf_inputPassword_inputPassowrd_->selectAll();
        return;
    }
    // The accepted password is kept on the item.
    readyToCheckItem_->setSourcePassword(password);
    ma_checkedSourceItems_.push_back(readyToCheckItem_);
    // The item is the front of the waiting list, and removing it lets the resumed check go on to
    // the next one.
    if (!ma_readyToAddSourceItems_.empty()) ma_readyToAddSourceItems_.erase(ma_readyToAddSourceItems_.begin());
    sheetHandled_ = true;
    // Closing emits finished, so sheetEnded runs; with sheetHandled_ set, nothing more is dropped.
    win_inputPassword_->done(0);
}

void KXSourceFileViewController::cancelInputPassword() {
    if (!sheetOpen_) return;
    // Cancel drops only the locked file; the rest of its request is checked next.
    if (!ma_readyToAddSourceItems_.empty()) ma_readyToAddSourceItems_.erase(ma_readyToAddSourceItems_.begin());
    sheetHandled_ = true;
    win_inputPassword_->done(0);
}

void KXSourceFileViewController::discardUnsupportedFile() {
    if (!sheetOpen_) return;
    // Every file the sheet named is taken out of the waiting list, not only the one at the front.
    dropUnsupportedItems();
    sheetHandled_ = true;
    win_unsupported_->done(0);
}

void KXSourceFileViewController::dropUnsupportedItems() {
    // Items are compared by pointer, so only the very items shown on the sheet are removed.
    std::erase_if(ma_readyToAddSourceItems_, [&](const std::shared_ptr<KXSourceFileItem>& item) {
        return std::find(unsupportedItems_.begin(), unsupportedItems_.end(), item) != unsupportedItems_.end();
    });
    unsupportedItems_.clear();
}

void KXSourceFileViewController::openCheckSourceItem() {
    // Opens the file with its default application; the sheet stays open because this button does
    // not close it.
    if (readyToCheckItem_) KXWorkspace::openFile(q(readyToCheckItem_->sourcePath()));
}

void KXSourceFileViewController::sheetEnded() {
    // A sheet closed with Escape or its close button drops its files, as Cancel and Discard do.
    if (!sheetHandled_) {
        // Escape on the unsupported sheet acts as Discard and drops every named file; on the
        // password sheet it acts as Cancel and drops the front item.
        if (!unsupportedItems_.empty()) dropUnsupportedItems();
        else if (!ma_readyToAddSourceItems_.empty()) ma_readyToAddSourceItems_.erase(ma_readyToAddSourceItems_.begin());
    }
    unsupportedItems_.clear();
    sheetOpen_ = false;
    sheetHandled_ = false;
    readyToCheckItem_.reset();
    // The check resumes on a later event-loop pass rather than inside the finished signal;
    // checkScheduled_ keeps isAddingFiles true until it does.
    checkScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        checkScheduled_ = false;
        continueCheckPDFPassword();
    });
}

// ---- Rows ----

void KXSourceFileViewController::addSourceItemsToTable(const Items& items, int row) {
    const QModelIndexList selected = tv_sourceFileList_->selectionModel()->selectedRows();
    // The selected row is remembered by number because the reload below clears the selection; the
    // same row number is selected again afterwards.
    const int selectedRow = selected.isEmpty() ? -1 : selected.last().row();
    // A row beyond the end becomes the end, and a negative one becomes 0.
    row = std::clamp(row, 0, static_cast<int>(ma_sourceItems_.size()));
    for (const auto& item : items) {
        // Every item goes in at the same row, so the batch ends up in reverse order: inserting X
        // then Y at row 2 leaves Y above X.
        ma_sourceItems_.insert(ma_sourceItems_.begin() + row, item);
    }
    model_->reload();
    // Making a row current also selects it, and that restores the selection after the reset.
    if (selectedRow >= 0) tv_sourceFileList_->setCurrentIndex(model_->index(selectedRow, 0));
    updateEmptyMessage();
    reportSelectionIfChanged();
    // The count is emitted after every insert, including one that adds a single row.
    emit itemCountChanged(static_cast<int>(ma_sourceItems_.size()));
}

void KXSourceFileViewController::moveRows(const std::vector<int>& rows, int row) {
    const int count = static_cast<int>(ma_sourceItems_.size());
    std::vector<int> sorted;
    // Rows outside the list are ignored, and duplicates are removed after sorting.
    for (int r : rows)
        if (r >= 0 && r < count) sorted.push_back(r);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    if (sorted.empty()) return;
    // The selection is saved as items, since the rows are about to shift.
    const Items selected = selectedItems();
    if (row < 0) row = count;
    // Rows taken out above the drop row move it up: the items land where they were dropped.
    const int above = static_cast<int>(std::count_if(sorted.begin(), sorted.end(), [&](int r) { return r < row; }));
    Items moved;
    for (int r : sorted) moved.push_back(ma_sourceItems_[static_cast<size_t>(r)]);
    // Erasing from the highest row down keeps the lower indices valid.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) ma_sourceItems_.erase(ma_sourceItems_.begin() + *it);
    const int target = std::clamp(row - above, 0, static_cast<int>(ma_sourceItems_.size()));
    ma_sourceItems_.insert(ma_sourceItems_.begin() + target, moved.begin(), moved.end());
    reloadKeepingSelection(selected);
}

void KXSourceFileViewController::removeItemsFromTable(const Items& items) {
    // A removed item's job must not run on unseen: the application cancels it first.
    if (delegate_ && !items.empty()) delegate_->KXSourceFileViewControllerWillRemoveItems(*this, items);
    // The selected item's row is remembered so that a row at that position can be selected after
    // the removal.
    std::shared_ptr<KXSourceFileItem> selected = selectedItem();
    int rememberedRow = -1;
    if (selected) {
        auto it = std::find(ma_sourceItems_.begin(), ma_sourceItems_.end(), selected);
        if (it != ma_sourceItems_.end()) rememberedRow = static_cast<int>(it - ma_sourceItems_.begin());
    }
    for (const auto& item : items) {
        auto it = std::find(ma_sourceItems_.begin(), ma_sourceItems_.end(), item);
        // Items that are not in the list are skipped, so removing the same item twice does nothing
        // more.
        if (it == ma_sourceItems_.end()) continue;
        cellView_->forgetItem(it->get());
        // A removed item no longer shows progress, and updateConversion then stops the spinner.
        if (progressItem_ == item) progressItem_.reset();
        ma_sourceItems_.erase(it);
    }
    if (rememberedRow >= 0 && !ma_sourceItems_.empty())
        rememberedRow = std::min(rememberedRow, static_cast<int>(ma_sourceItems_.size()) - 1);
    else
        rememberedRow = -1;
    model_->reload();
    if (rememberedRow >= 0) {
        const QModelIndex index = model_->index(rememberedRow, 0);
        tv_sourceFileList_->setCurrentIndex(index);
        tv_sourceFileList_->scrollTo(index);
    }
    updateEmptyMessage();
    reportSelectionIfChanged();
    emit itemCountChanged(static_cast<int>(ma_sourceItems_.size()));
}

void KXSourceFileViewController::reloadKeepingSelection(const Items& selected) {
    model_->reload();
    QItemSelection selection;
    QModelIndex last;
    // The selection is rebuilt from the items after the reset; items no longer listed are skipped,
    // and if none is found the selection stays empty.
    for (const auto& item : selected) {
        auto it = std::find(ma_sourceItems_.begin(), ma_sourceItems_.end(), item);
        if (it == ma_sourceItems_.end()) continue;
        last = model_->index(static_cast<int>(it - ma_sourceItems_.begin()), 0);
        selection.select(last, last);
    }
    if (last.isValid()) {
        tv_sourceFileList_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        // The last item found becomes current without changing the selection just made, and is
        // scrolled into view.
        tv_sourceFileList_->selectionModel()->setCurrentIndex(last, QItemSelectionModel::NoUpdate);
        tv_sourceFileList_->scrollTo(last);
    }
    reportSelectionIfChanged();
}

void KXSourceFileViewController::reloadTableView() {
    cellView_->forgetAll();
    // Only one selected item survives the reload, the lowest in the list, so a multiple selection
    // is reduced to it.
    reloadKeepingSelection(selectedItem() ? Items{selectedItem()} : Items{});
}

void KXSourceFileViewController::applyFormatToAllData(const std::string& format, const std::string& imageType) {
    // Every listed item gets both the format and the image type, including items that are not
    // selected.
    for (const auto& item : ma_sourceItems_) {
        item->setSettings_outputFormat(format);
        item->setSettings_outputFormat_imageType(imageType);
    }
}

void KXSourceFileViewController::selectTableRowWithItem(const std::shared_ptr<KXSourceFileItem>& item) {
    auto it = std::find(ma_sourceItems_.begin(), ma_sourceItems_.end(), item);
    if (it == ma_sourceItems_.end()) return;
    const QModelIndex index = model_->index(static_cast<int>(it - ma_sourceItems_.begin()), 0);
    tv_sourceFileList_->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    // The row becomes current without changing the one-row selection just made.
    tv_sourceFileList_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    tv_sourceFileList_->scrollTo(index);
}

void KXSourceFileViewController::resetBeforeConversion() {
    // Every row is reset before a run, then the table is repainted once.
    for (const auto& item : ma_sourceItems_) cellView_->resetBeforeConversion(item);
    tv_sourceFileList_->viewport()->update();
}

void KXSourceFileViewController::updateConversion(const std::shared_ptr<KXSourceFileItem>& item, double progress) {
    // An unset isConverting callback counts as not converting.
    const bool converting = isConverting && isConverting();
    const bool listed = item && std::find(ma_sourceItems_.begin(), ma_sourceItems_.end(), item) != ma_sourceItems_.end();
    // The end of the item's job: the row's final status and icons appear, also after a cancel (the
    // row would otherwise go on reading Ready).
    if (item && listed && progress > 99.0) cellView_->setItemData(item);
    // A row shows progress only while a conversion runs; any other call clears the progress row.
    if (item && listed && converting) {
        progressItem_ = item;
        progressValue_ = progress;
        emit progressUpdated(progress);
    } else {
        progressItem_.reset();
        progressValue_ = 0;
    }
    // The spinner timer runs only while some row shows progress.
    if (progressItem_ && !spinnerTimer_->isActive()) spinnerTimer_->start();
    if (!progressItem_) spinnerTimer_->stop();
    tv_sourceFileList_->viewport()->update();
}

void KXSourceFileViewController::updateEmptyMessage() {
    nv_emptyMsg_->setGeometry(tv_sourceFileList_->geometry());
    // The message is shown only for an empty list, and raised so it lies above the table.
    nv_emptyMsg_->setVisible(ma_sourceItems_.empty());
    if (ma_sourceItems_.empty()) nv_emptyMsg_->raise();
}

void KXSourceFileViewController::reportSelectionIfChanged() {
    const KXSourceFileItem* now = selectedItem().get();
    // Compared by pointer: the first call always reports, and later calls report only when the
    // selected item has changed.
    if (selectionReported_ && now == lastReportedSelection_) return;
    selectionReported_ = true;
    lastReportedSelection_ = now;
    if (delegate_) delegate_->KXSourceFileViewControllerDidUpdateSelection(*this);
}

// ---- Actions ----

void KXSourceFileViewController::sourceFileRemoveItemFromQueue() { removeItemsFromTable(selectedItems()); }

void KXSourceFileViewController::sourceFileRemoveItemFromQueue_Clicked() {
    if (auto item = clickedItem()) removeItemsFromTable({item});
}

// A copy is passed because removeItemsFromTable erases from ma_sourceItems_ while it walks through
// the items it was given.
void KXSourceFileViewController::sourceFileRemoveAllFromQueue() { removeItemsFromTable(Items(ma_sourceItems_)); }

void KXSourceFileViewController::sourceFileRevealInFinder() {
    if (auto item = selectedItem()) KXWorkspace::selectFile(q(item->sourcePath()));
}

void KXSourceFileViewController::sourceFileRevealInFinder_Clicked() {
    if (auto item = clickedItem()) KXWorkspace::selectFile(q(item->sourcePath()));
}

namespace {
// The output variants act only on a file that stands at the item's output path, whatever its run
// made of it (one whose pages partly failed is there to be shown too).
bool hasOutputFile(const std::shared_ptr<KXSourceFileItem>& item) {
    // An empty output path or a missing file counts as no output.
    return item && !item->outputPath().empty() && kx::fileExists(item->outputPath());
}
}  // namespace

void KXSourceFileViewController::outputFileRevealInFinder() {
    auto item = selectedItem();
    if (hasOutputFile(item)) KXWorkspace::selectFile(q(item->outputPath()));
}

void KXSourceFileViewController::outputFileClickedRevealInFinder_Clicked() {
    auto item = clickedItem();
    if (hasOutputFile(item)) KXWorkspace::selectFile(q(item->outputPath()));
}

void KXSourceFileViewController::showContextMenu(int row, const QPoint& globalPosition) {
    // The menu is rebuilt on each request so that its actions reflect the clicked row; only Remove
    // All is enabled over empty space in a list that has items.
    contextMenu_->clear();
    auto clicked = clickedItem();
    QAction* showSource = contextMenu_->addAction(localized("Show in File Manager"), this,
                                                  &KXSourceFileViewController::sourceFileRevealInFinder_Clicked);
    QAction* showOutput = contextMenu_->addAction(localized("Show Output in File Manager"), this,
                                                  &KXSourceFileViewController::outputFileClickedRevealInFinder_Clicked);
    contextMenu_->addSeparator();
    QAction* remove = contextMenu_->addAction(localized("Remove"), this,
                                              &KXSourceFileViewController::sourceFileRemoveItemFromQueue_Clicked);
    QAction* removeAll = contextMenu_->addAction(localized("Remove All"), this,
                                                 &KXSourceFileViewController::sourceFileRemoveAllFromQueue);
    showSource->setObjectName("mi_showSourceFileInFinder");
    showOutput->setObjectName("mi_showOutputFileInFinder");
    remove->setObjectName("mi_remove");
    removeAll->setObjectName("mi_removeAll");
    showSource->setEnabled(clicked != nullptr);
    showOutput->setEnabled(hasOutputFile(clicked));
    remove->setEnabled(clicked != nullptr);
    removeAll->setEnabled(!ma_sourceItems_.empty());
    (void)row;
    // popup returns at once; the chosen action then calls its slot.
    contextMenu_->popup(globalPosition);
}

// ---- Feedback ----

void KXSourceFileViewController::showHelpAction() {
    // The alert deletes itself on close and is window-modal, so the caller does not wait for it.
    auto* alert = new QMessageBox(window());
    alert->setObjectName("alert_technicalSupport");
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setIcon(QMessageBox::Information);
    alert->setWindowTitle(localized("Technical Support"));
    alert->setText(localized("Technical Support"));
    alert->setInformativeText(
        localized("We'd love to hear your feedback! If you have ideas or feature requests for future versions of the app, "
                  "feel free to let us know. You can contact us using the in-app Help button on top menu bar.\n\n If "
                  "you enjoy the app, please write us a review and help spread the word! Thanks!"));
    // A button whose address the application was not built with is left out.
    QPushButton* contact = nullptr;
    QPushButton* review = nullptr;
    if (!KXAppDelegate::supportMailAddress().isEmpty()) {
        contact = alert->addButton(QString("✉️ %1").arg(localized("Contact us")), QMessageBox::ActionRole);
        contact->setObjectName("btn_contactUs");
    }
    if (!KXAppDelegate::reviewPageAddress().isEmpty()) {
        review = alert->addButton(QString("❤️ %1").arg(localized("Write a Review")), QMessageBox::ActionRole);
        review->setObjectName("btn_writeAReview");
    }
    QPushButton* cancel = alert->addButton(localized("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName("btn_cancel");
    // The default button is the first of Contact and Review that exists, otherwise Cancel.
    alert->setDefaultButton(contact ? contact : review ? review : cancel);
    // The alert has gone before its button's address is opened.
    connect(alert, &QDialog::finished, this, [alert, contact, review] {
        QAbstractButton* clicked = alert->clickedButton();
        KXAppDelegate* application = KXAppDelegate::sharedInstance();
        // Nothing is opened when there is no application instance or the alert was closed without
        // a button.
        if (!application || !clicked) return;
        // The clicked button is compared with the ones added above; Cancel matches neither, and a
        // button left out is null and matches nothing.
        if (clicked == contact) application->support_TechnicalSupport();
        else if (clicked == review) application->support_openInAppStore();
    });
    alert->open();
}
