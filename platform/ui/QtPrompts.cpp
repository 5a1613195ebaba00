// The real message boxes, input boxes and file dialogs, run through the modal-dialog hook.
#include "QtPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <vector>

#include "ModalDialogs.h"

namespace {

QString TitleOrProgram(const QString& title) {
    return title.isEmpty() ? QStringLiteral("VOKO - 歌声合成ツール") : title;
}

QMessageBox::Icon IconOf(int style) {
    switch (style & MsgBoxStyle::IconMask) {
        case MsgBoxStyle::Critical:
            return QMessageBox::Critical;
        case MsgBoxStyle::Question:
            return QMessageBox::Question;
        case MsgBoxStyle::Exclamation:
            return QMessageBox::Warning;
        case MsgBoxStyle::Information:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

struct ButtonSpec {
    QMessageBox::StandardButton button;
    const char16_t* text;
    int answer;
};

std::vector<ButtonSpec> ButtonsOf(int style) {
    const ButtonSpec ok{QMessageBox::Ok, u"OK", MsgBoxAnswer::Ok};
    const ButtonSpec cancel{QMessageBox::Cancel, u"キャンセル", MsgBoxAnswer::Cancel};
    const ButtonSpec yes{QMessageBox::Yes, u"はい(&Y)", MsgBoxAnswer::Yes};
    const ButtonSpec no{QMessageBox::No, u"いいえ(&N)", MsgBoxAnswer::No};
    switch (style & MsgBoxStyle::ButtonMask) {
        case MsgBoxStyle::OkCancel:
            return {ok, cancel};
        case MsgBoxStyle::YesNoCancel:
            return {yes, no, cancel};
        case MsgBoxStyle::YesNo:
            return {yes, no};
        default:
            return {ok};
    }
}

// Between the dialog's file list and its view: while on, only folders and files with an execute bit
// pass. The order stays the file list's own (folders first).
class ExecutablesOnly : public QSortFilterProxyModel {
public:
    explicit ExecutablesOnly(QObject* parent) : QSortFilterProxyModel(parent) {}

    void SetOn(bool on) {
        if (on == on_) return;
        on_ = on;
        invalidateFilter();
    }
    void sort(int column, Qt::SortOrder order) override { sourceModel()->sort(column, order); }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!on_ || !files) return true;
        const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
        return info.isDir() || info.isExecutable();
    }

private:
    bool on_ = false;
};

// "*.*" is every file to this program's filters, as on Windows; Qt would ask for a dot in the name and
// hide the tools and every other file without an extension. Qt sets the list's patterns from the
// chosen pair first; this widens them after it.
void EveryNameForStarDotStar(QFileDialog& dialog) {
    auto* files = dialog.findChild<QFileSystemModel*>();
    if (!files) return;
    const auto widen = [files] {
        QStringList patterns = files->nameFilters();
        if (patterns.removeAll(QStringLiteral("*.*")) == 0) return;
        patterns << QStringLiteral("*");
        files->setNameFilters(patterns);
    };
    widen();
    QObject::connect(&dialog, &QFileDialog::filterSelected, files, widen);
}

}  // namespace

QWidget* QtPrompts::Owner() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    // Without a window manager (or while another program has the focus) no window is active; the
    // box still belongs over the program's own window, never the middle of the screen.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->windowType() == Qt::Window) return top;
    }
    return nullptr;
}

int QtPrompts::MsgBox(const QString& prompt, int style, const QString& title) {
    QMessageBox box(Owner());
    box.setWindowTitle(TitleOrProgram(title));
    box.setText(prompt);
    box.setIcon(IconOf(style));
    const std::vector<ButtonSpec> buttons = ButtonsOf(style);
    for (const ButtonSpec& b : buttons) {
        box.addButton(b.button)->setText(QString::fromUtf16(b.text));
    }
    const size_t defaultIndex = size_t((style & MsgBoxStyle::DefaultMask) / MsgBoxStyle::DefaultButton2);
    box.setDefaultButton(buttons.at(defaultIndex < buttons.size() ? defaultIndex : 0).button);
    ModalDialogs::Exec(box);
    const QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
    for (const ButtonSpec& b : buttons) {
        if (b.button == clicked) return b.answer;
    }
    return MsgBoxAnswer::OfClosing(style);
}

std::optional<QString> QtPrompts::InputBox(const QString& prompt, const QString& title,
                                           const QString& defaultText) {
    QInputDialog dialog(Owner());
    dialog.setWindowTitle(TitleOrProgram(title));
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QString::fromUtf16(u"キャンセル"));
    if (ModalDialogs::Exec(dialog) != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

QStringList QtPrompts::NameFilters(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    static const QRegularExpression separators(QStringLiteral("[;, ]+"));
    static const QRegularExpression tail(QStringLiteral("\\(([^()]*)\\)$"));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QStringList patterns = parts[i + 1].split(separators, Qt::SkipEmptyParts);
        const QString shown = QStringLiteral("(") + patterns.join(u' ') + u')';
        QString description = parts[i];
        // A description that already ends in its own patterns shows them once; Qt reads the patterns
        // from that tail, so it is given with Qt's blank separator.
        const QRegularExpressionMatch m = tail.match(description);
        if (m.hasMatch() && m.captured(1).split(separators, Qt::SkipEmptyParts) == patterns) {
            description.truncate(m.capturedStart());
            out << description + shown;
        } else {
            out << description + u' ' + shown;
        }
    }
    return out;
}

std::unique_ptr<QFileDialog> QtPrompts::BuildFileDialog(const FileDialogRequest& request) {
    auto made = std::make_unique<QFileDialog>(Owner(), request.DialogTitle, request.InitDir);
    QFileDialog& dialog = *made;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QStringList filters = NameFilters(request.Filter);
    if (request.ExecutablesFilter > 0 && request.ExecutablesFilter <= filters.size()) {
        // Set before anything is selected: a new proxy gives the views a new selection.
        auto* executables = new ExecutablesOnly(&dialog);
        dialog.setProxyModel(executables);
        const QString pair = filters[request.ExecutablesFilter - 1];
        const auto follow = [executables, pair](const QString& chosen) {
            executables->SetOn(chosen == pair);
        };
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, follow);
        follow(filters.value(request.FilterIndex - 1, filters.first()));
    }
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.value(request.FilterIndex - 1, filters.first()));
        EveryNameForStarDotStar(dialog);
    }
    const bool save = request.kind == FileDialogRequest::Kind::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(!save && (request.Flags & FileDialogFlags::FileMustExist) ? QFileDialog::ExistingFile
                                                                                 : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite,
                     !(request.Flags & FileDialogFlags::OverwritePrompt) || request.CallerAsksOverwrite);
    if (!request.FileName.isEmpty()) dialog.selectFile(request.FileName);
    if (save && request.AddFilterExtension && !filters.isEmpty()) {
        // Qt adds the suffix before its overwrite question, so that question names the real file.
        const auto follow = [&dialog, request, filters](const QString& chosen) {
            dialog.setDefaultSuffix(request.FilterExtension(int(filters.indexOf(chosen)) + 1).mid(1));
        };
        follow(dialog.selectedNameFilter());
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, follow);
    }
    return made;
}

std::optional<QString> QtPrompts::FileDialog(const FileDialogRequest& request) {
    const std::unique_ptr<QFileDialog> made = BuildFileDialog(request);
    QFileDialog& dialog = *made;
    if (ModalDialogs::Exec(dialog) != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.first();
}
