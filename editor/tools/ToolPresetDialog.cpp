// What the preset-keeping tool dialogs share: the preset row, the run button, the settings file read on
// load and written on every close, and the modal run.
#include "ToolPresetDialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <exception>

#include "ErrorTrap.h"
#include "ModalDialogs.h"
#include "Prompts.h"

namespace {

// A settings file that cannot be read or written is reported, and the window still opens or closes.
void ReportFileError(const QString& title) {
    // Rethrows the exception being handled, so this is only valid inside a catch handler; whatever
    // it was, its description is shown and nothing propagates.
    try {
        throw;
    } catch (...) {
        Prompts::Current().MsgBox(ErrorTrap::CurrentDescription(), MsgBoxStyle::OkOnly | MsgBoxStyle::Exclamation,
                                  title);
    }
}

}  // namespace

ToolPresetDialog::ToolPresetDialog(QWidget* owner, const QString& iniName, const QString& fileErrorTitle)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      iniName_(iniName),
      fileErrorTitle_(fileErrorTitle) {
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    cmdSave = new QPushButton(QStringLiteral("保存"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdLoad = new QPushButton(QStringLiteral("読込"), this);
    cmdLoad->setObjectName(QStringLiteral("cmdLoad"));
    cmdDel = new QPushButton(QStringLiteral("削除"), this);
    cmdDel->setObjectName(QStringLiteral("cmdDel"));
    cmdSet = new QPushButton(QStringLiteral("実行"), this);
    cmdSet->setObjectName(QStringLiteral("cmdSet"));
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdLoad, &QPushButton::clicked, this, [this] { cmdLoad_Click(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(cmdSet, &QPushButton::clicked, this, [this] { cmdSet_Click(); });
    // The combo's own selection becomes the chosen preset.
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this](int index) { listIndex_ = index; });
    // Typing a name drops the choice, so that saving creates a new preset instead of overwriting
    // the selected one.
    connect(Combo1->lineEdit(), &QLineEdit::textEdited, this, [this] { listIndex_ = -1; });
}

int ToolPresetDialog::ListIndex() const { return listIndex_; }

void ToolPresetDialog::cmdSet_Click() {
    // Set before done() so that RunModal, once Exec returns, knows to run the passes.
    run_ = true;
    done(QDialog::Accepted);
}

void ToolPresetDialog::cmdSave_Click() {
    TrapErrors([this] {
        const int index = ListIndex();
        const int saved = presets_.Save(index, Combo1->currentText(), PresetFields());
        // Save returns the line it wrote; an index other than the chosen one means a new line was
        // appended and needs its own item, otherwise the existing item is renamed.
        if (saved != index) {
            Combo1->addItem(ToolSettings::PresetList::NameOf(presets_.lines[saved]));
        } else {
            Combo1->setItemText(saved, ToolSettings::PresetList::NameOf(presets_.lines[saved]));
        }
        Combo1->setCurrentIndex(saved);
        // Set explicitly because setCurrentIndex does not signal when the index is already
        // current.
        listIndex_ = saved;
    });
}

void ToolPresetDialog::cmdLoad_Click() {
    TrapErrors([this] {
        // Nothing is loaded when Fields gives no fields for the chosen index.
        if (const auto fields = presets_.Fields(ListIndex(), 0)) LoadPreset(*fields);
    });
}

void ToolPresetDialog::cmdDel_Click() {
    TrapErrors([this] {
        const int index = ListIndex();
        if (!presets_.Remove(index)) return;
        Combo1->removeItem(index);
        // After removal, whatever item the combo moves to becomes the choice.
        listIndex_ = Combo1->currentIndex();
    });
}

void ToolPresetDialog::Form_Load() {
    // Cleared first so a repeated load does not duplicate presets.
    presets_.lines.clear();
    Combo1->clear();
    listIndex_ = -1;
    try {
        const auto lines = ToolSettings::ReadIni(iniName_);
        if (!lines) return;
        for (const auto& [key, value] : *lines) {
            // Keys beginning "SaveData" are presets, kept in file order; every other key goes to
            // the subclass.
            if (key.left(8) == u"SaveData") {
                presets_.lines << value;
                Combo1->addItem(ToolSettings::PresetList::NameOf(value));
            } else {
                ReadSetting(key, value);
            }
        }
    } catch (...) {
        ReportFileError(fileErrorTitle_);
    }
    // Adding the first item to an empty combo makes it current and fires the index handler, so
    // after loading no preset is left chosen.
    Combo1->setCurrentIndex(-1);
    listIndex_ = -1;
}

void ToolPresetDialog::Form_Unload() {
    // Both RunModal and closeEvent unload; the flag limits the file to a single write.
    if (unloaded_) return;
    unloaded_ = true;
    try {
        ToolSettings::WriteIni(iniName_, SettingLines() + presets_.IniLines());
    } catch (...) {
        ReportFileError(fileErrorTitle_);
    }
}

bool ToolPresetDialog::RunModal(const std::function<void()>& passes) {
    Form_Load();
    ModalDialogs::Exec(*this);
    // The error is held so the settings are still written before it is passed on.
    std::exception_ptr error;
    if (run_) {
        try {
            passes();
        } catch (...) {
            error = std::current_exception();
        }
    }
    Form_Unload();
    if (error) std::rethrow_exception(error);
    return run_;
}

void ToolPresetDialog::closeEvent(QCloseEvent* event) {
    Form_Unload();
    QDialog::closeEvent(event);
}

void ToolPresetDialog::showEvent(QShowEvent* event) {
    // Centres the dialog on the owner's top-level window frame.
    if (QWidget* owner = parentWidget()) move(owner->window()->frameGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
