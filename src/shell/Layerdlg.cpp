// The layer chooser, and the runner through which the shell shows its small dialogs.
#include "shell/Layerdlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "platform/qt/Text.h"
#include "shell/DialogParts.h"

namespace tsy {

namespace {
// Created on first use, so a runner can be set even during static initialisation. The reference
// lets SetModalRunner replace the very object that RunModal calls.
TModalRunner& Runner() {
    static TModalRunner runner;
    return runner;
}
} // namespace

int RunModal(QDialog& dlg) {
    if (Runner()) return Runner()(dlg);
    return dlg.exec();
}

void SetModalRunner(TModalRunner runner) { Runner() = std::move(runner); }

TLayerSelect::TLayerSelect(const std::string& caption, const std::string& prompt, QWidget* parent)
    : QDialog(parent, DialogWindowFlags) {
    setWindowTitle(FromCp1252(caption));
    setModal(true);

    LayerList = new QListWidget(this);
    LayerList->setObjectName("LayerList");
    LayerList->setSelectionMode(QAbstractItemView::SingleSelection);
    LayerList->setUniformItemSizes(true);
    LayerList->setTextElideMode(Qt::ElideMiddle);
    LayerList->setFixedSize(320, 160);

    Prompt = new QLabel(FromCp1252(prompt), this);
    Prompt->setObjectName("Prompt");
    Prompt->setAlignment(Qt::AlignCenter);

    OkButton = DialogButton(this, "OK", "OkButton", true);
    CancelButton = DialogButton(this, "Cancel", "CancelButton");

    // AddFilter casts the dialog's layout to QVBoxLayout and inserts at the top, so the outer
    // layout must stay of that type.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LayerList);
    layout->addWidget(Prompt);
    layout->addLayout(ButtonRow({OkButton, CancelButton}));
    // Keeps the dialog at the size its contents ask for; it grows by itself when AddFilter puts in
    // another row.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(LayerList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { LayerListDblClick(item); });
}

// A list slot may hold no layer, hence the null test in wanted. Objects and Strings are read at
// the same index, which pairs each layer with its name.
void TLayerSelect::FillFromWorld(const Tworld& world, std::initializer_list<TLayerKind> kinds) {
    const auto wanted = [&](const TLayer* layer) {
        return layer && std::find(kinds.begin(), kinds.end(), layer->Kind) != kinds.end();
    };
    for (const TLayerList* list : {&world.MapLayers, &world.OtherLayers})
        for (int i = 0; i < list->Count(); ++i)
            if (wanted(list->Objects(i))) AddEntry(list->Strings(i));
    if (LayerList->count() > 0) SetCurrent(0);
}

void TLayerSelect::AddEntry(const std::string& text) { LayerList->addItem(FromCp1252(text)); }

// An index out of range clears both the current row and the selection, after which SelectedIndex
// gives -1 and OK does nothing.
void TLayerSelect::SetCurrent(int i) {
    if (i < 0 || i >= LayerList->count()) {
        LayerList->setCurrentRow(-1);
        LayerList->clearSelection();
        return;
    }
    LayerList->setCurrentRow(i);
}

// Meant to be called once per dialog: a second call would insert another line and redirect Filter
// to it. The connection keeps its own copy of kept, so the entries that stay listed must come
// first in the list.
void TLayerSelect::AddFilter(int kept) {
    Filter = new QLineEdit(this);
    Filter->setObjectName("Filter");
    Filter->setPlaceholderText("Type to narrow the list");
    Filter->setClearButtonEnabled(true);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, Filter);
    connect(Filter, &QLineEdit::textChanged, this, [this, kept](const QString& t) { Narrow(t, kept); });
    Filter->setFocus();
}

// Rows are hidden and not removed, so indexes still match the order of adding. With kept 1 and the
// entries None, North road and South road, typing "road n" hides only South road and selects row
// 1. Empty text has no words to fail, so everything shows again.
void TLayerSelect::Narrow(const QString& words, int kept) {
    const QStringList wanted = words.split(' ', Qt::SkipEmptyParts);
    int firstMatch = -1;
    for (int i = 0; i < LayerList->count(); ++i) {
        QListWidgetItem* item = LayerList->item(i);
        const bool shown = i < kept || std::all_of(wanted.begin(), wanted.end(), [&](const QString& w) {
                               return item->text().contains(w, Qt::CaseInsensitive);
                           });
        item->setHidden(!shown);
        if (shown && i >= kept && firstMatch < 0) firstMatch = i;
    }
    const int row = LayerList->currentRow();
    // The user's row stays unless it is hidden, missing, or a kept entry while words are typed.
    // Then the first match is chosen, else the first kept entry, else none.
    if (row < 0 || LayerList->item(row)->isHidden() || (row < kept && !wanted.isEmpty()))
        SetCurrent(firstMatch >= 0 ? firstMatch : (kept > 0 ? 0 : -1));
}

// The current row alone is not enough: Ctrl+click can deselect it while it stays current, and a
// filtered-out row must not be returned.
int TLayerSelect::SelectedIndex() const {
    const int row = LayerList->currentRow();
    if (row < 0 || !LayerList->item(row)->isSelected() || LayerList->item(row)->isHidden()) return -1;
    return row;
}

void TLayerSelect::OkButtonClick() {
    if (SelectedIndex() < 0) return;
    accept();
}

// The clicked row is made current first, so that the check in OkButtonClick applies to it.
void TLayerSelect::LayerListDblClick(QListWidgetItem* item) {
    if (!item) return;
    LayerList->setCurrentItem(item);
    OkButtonClick();
}

std::string TLayerSelect::SelectedName() const {
    const int i = SelectedIndex();
    if (i < 0) return {};
    // Whole: a layer's file name cut short would name another file, or none.
    return ToCp1252(LayerList->item(i)->text());
}

std::optional<std::string> TLayerSelect::Execute(const std::string& caption, const std::string& prompt,
                                                 const Tworld& world,
                                                 std::initializer_list<TLayerKind> kinds,
                                                 QWidget* parent) {
    TLayerSelect dlg(caption, prompt, parent);
    dlg.FillFromWorld(world, kinds);
    if (RunModal(dlg) != QDialog::Accepted) return std::nullopt;
    // A modal runner can return Accepted without pressing OK, so the choice is checked again. The
    // index decides, because SelectedName gives "" both for no choice and for an entry with empty
    // text.
    const int i = dlg.SelectedIndex();
    if (i < 0) return std::nullopt;
    return dlg.SelectedName();
}

// Entries are added in the caller's order, so the row is also the index into entries. An empty
// vector still shows the dialog, but OK cannot close it.
int TLayerSelect::ExecuteIndex(const std::string& caption, const std::string& prompt,
                               const std::vector<std::string>& entries, QWidget* parent) {
    TLayerSelect dlg(caption, prompt, parent);
    for (const auto& e : entries) dlg.AddEntry(e);
    if (!entries.empty()) dlg.SetCurrent(0);
    if (RunModal(dlg) != QDialog::Accepted) return -1;
    return dlg.SelectedIndex();
}

} // namespace tsy
