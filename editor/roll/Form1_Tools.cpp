// The main window's note tool launchers and its plug-in menu.
#include <QAction>
#include <QMenu>

#include "ErrorTrap.h"
#include "Form1.h"
#include "NoteToolCommand.h"
#include "PluginCommand.h"
#include "PluginScan.h"
#include "frmAutoBibrato.h"
#include "frmAutoCombine.h"
#include "frmAutoPitch.h"
#include "frmOmakase.h"
#include "frmPluginExecute.h"
#include "frmSurffixBroker.h"
#include "frmVolumeFunctionizer.h"

using NoteToolCommand::UndoRange;

// Plug-in items are not connected here; RebuildPluginMenu connects each one as it creates it.
void Form1::ConnectToolHandlers() {
    OnTriggered(mnPluginReload, &Form1::mnPluginReload_Click);
    OnTriggered(mnAutoPitch, &Form1::mnAutoPitch_Click);
    OnTriggered(mnAutoComb, &Form1::mnAutoComb_Click);
    OnTriggered(mnAutoBibrato, &Form1::mnAutoBibrato_Click);
    OnTriggered(mnOmakase, &Form1::mnOmakase_Click);
    OnTriggered(mnSurffixBroker, &Form1::mnSurffixBroker_Click);
    OnTriggered(mnVolumeFunc, &Form1::mnVolumeFunc_Click);
}

// ---- Plug-ins ----

void Form1::RebuildPluginMenu() {
    // mnPlugin[0] is the placeholder item and survives every rebuild; each later entry is a
    // plug-in action created by the last rebuild and deleted here before rescanning.
    for (size_t i = mnPlugin.size() - 1; i >= 1; --i) delete mnPlugin[i];
    mnPlugin.resize(1);
    // A count of zero or less shows only the placeholder and adds no items.
    if (PluginScan::ScanPlugins() <= 0) {
        mnPlugin[0]->setVisible(true);
        return;
    }
    QAction* before = mnPlugin[0];
    for (const QString& entry : PluginScan::PluginList) {
        // An entry's name is the text before its first tab; entries with no name get no item.
        const QString name = entry.section(u'\t', 0, 0);
        if (name.isEmpty()) continue;
        // The caption shows the name as written; the command finds the plug-in by the name it keeps.
        auto* item = new QAction(QString(name).replace(u'&', QStringLiteral("&&")), mnPluginParent);
        item->setObjectName(QStringLiteral("mnPlugin"));
        item->setData(name);
        // Each item goes right after the one added before it, starting after the placeholder, so
        // items keep the list's order; when `before` is the last action, value() yields a null
        // action and insertAction appends.
        const auto next = mnPluginParent->actions().indexOf(before) + 1;
        mnPluginParent->insertAction(mnPluginParent->actions().value(next), item);
        before = item;
        // The captured index is the item's position in mnPlugin: the first plug-in gets 1, the
        // next 2, and mnPlugin_Click looks the item up by it.
        const int index = int(mnPlugin.size());
        connect(item, &QAction::triggered, this, [this, index] { mnPlugin_Click(index); });
        mnPlugin.push_back(item);
    }
    // The placeholder is hidden after any scan with a positive count, even if every entry was
    // skipped for having no name.
    mnPlugin[0]->setVisible(false);
}

void Form1::mnPluginReload_Click() {
    TrapErrors([this] { RebuildPluginMenu(); });
}

void Form1::mnPlugin_Click(int Index) {
    // Index 0 is the placeholder and has no plug-in, so it is ignored like any index past the
    // list.
    if (Index <= 0 || Index >= int(mnPlugin.size())) return;
    const QString name = mnPlugin[size_t(Index)]->data().toString();
    TrapErrors([&] {
        const auto go = [this](const QString& pName, const QString& pDatas) {
            return frmPluginExecute::go(pName, pDatas, this);
        };
        // The menu is redrawn only when RunPlugin reports true.
        if (PluginCommand::RunPlugin(Song, name, go)) RedrawAll();
    });
    // Runs after TrapErrors, so the window is enabled and activated again whether the plug-in ran,
    // was refused or raised a trapped error.
    setEnabled(true);
    activateWindow();
}

// ---- Note tools ----

namespace {

// Bundles the undo label, undo range and skipWhenUnchanged into the options NoteToolCommand::Run
// takes, and traps any error the tool or the run raises.
void RunTool(SongModel& song, const char16_t* label, UndoRange range, bool skipWhenUnchanged,
             const NoteToolCommand::Tool& tool) {
    TrapErrors([&] {
        NoteToolCommand::Run(song, {QString::fromUtf16(label), range, skipWhenUnchanged}, tool);
    });
}

}  // namespace

// Auto pitch and vowel combining record WithPrevious as their undo range; the dialog's result is
// passed back as a qint16.
void Form1::mnAutoPitch_Click() {
    RunTool(Song, u"オートピッチ", UndoRange::WithPrevious, false,
            [this](float& tempo, qint32 st, qint32 en, auto& Notes, auto& Lengs, auto& Words, auto& Datas) {
                return qint16(frmAutoPitch::ShowDialog(tempo, st, en, Notes, Lengs, Words, Datas, this));
            });
}

void Form1::mnAutoBibrato_Click() {
    RunTool(Song, u"オートで波打たせる", UndoRange::Selection, false,
            [this](float& tempo, qint32 st, qint32 en, auto& Notes, auto& Lengs, auto& Words, auto& Datas) {
                return qint16(
                    frmAutoBibrato::ShowDialog(tempo, st, en, Notes, Lengs, Words, Datas, this));
            });
}

void Form1::mnAutoComb_Click() {
    RunTool(Song, u"母音結合", UndoRange::WithPrevious, false,
            [this](float& tempo, qint32 st, qint32 en, auto& Notes, auto& Lengs, auto& Words, auto& Datas) {
                return qint16(
                    frmAutoCombine::ShowDialog(tempo, st, en, Notes, Lengs, Words, Datas, this));
            });
}

// Only this tool takes SelectionOrSong, and its dialog's result is returned without a cast.
void Form1::mnOmakase_Click() {
    RunTool(Song, u"おま☆かせ", UndoRange::SelectionOrSong, false,
            [this](float& tempo, qint32 st, qint32 en, auto& Notes, auto& Lengs, auto& Words, auto& Datas) {
                return frmOmakase::ShowDialog(tempo, st, en, Notes, Lengs, Words, Datas, this);
            });
}

// The lyric and volume tools use only the words (and the data), ignore tempo, notes and lengths,
// and pass true for skipWhenUnchanged.
void Form1::mnSurffixBroker_Click() {
    RunTool(Song, u"歌詞の変更", UndoRange::Selection, true,
            [this](float&, qint32 st, qint32 en, auto&, auto&, auto& Words, auto&) {
                return qint16(frmSurffixBroker::ShowDialog(st, en, Words, this));
            });
}

void Form1::mnVolumeFunc_Click() {
    RunTool(Song, u"強さの変更", UndoRange::Selection, true,
            [this](float&, qint32 st, qint32 en, auto&, auto&, auto& Words, auto& Datas) {
                return qint16(frmVolumeFunctionizer::ShowDialog(st, en, Words, Datas, this));
            });
}
