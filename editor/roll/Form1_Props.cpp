// Main window: the note property command, the note defaults and the Mode2 commands.
#include <QAction>

#include "ErrorTrap.h"
#include "Form1.h"
#include "ModalDialogs.h"
#include "frmDefaultProperty.h"
#include "frmNoteProperty.h"
#include "frmNotePropEx.h"
#include "GlobalSettings.h"

namespace {

QString U(const char16_t* text) { return QString::fromUtf16(text); }

const QString kUnexpected = U(u"予期せぬエラー");

}  // namespace

void Form1::ConnectPropHandlers() {
    connect(mnToneProp, &QAction::triggered, this, [this] { mnToneProp_Click(); });
    connect(mnPropRange, &QAction::triggered, this, [this] { mnPropRange_Click(); });
    connect(mnNoteDefaultBase, &QAction::triggered, this, [this] { mnNoteDefaultBase_Click(); });
    connect(mnNoteDefaultEnv, &QAction::triggered, this, [this] { mnNoteDefaultEnv_Click(); });
}

void Form1::mnToneProp_Click() {
    TrapErrors(
        [this] {
            qint32 start = std::min(Song.SelStart, Song.SelEnd);
            qint32 end = std::max(Song.SelStart, Song.SelEnd);
            const qint32 last = qint32(Song.Words.size()) - 1;
            if (end > last) end = last;
            if (start > last) return;
            if (start == end) TargetNote = start;
            const QString before = Song.NoteHistoryLines(QStringLiteral("PROP"), start, end);
            if (!frmNoteProperty::ShowProperty(start, end, Song.Notes, Song.Lengs, Song.Words, Song.Datas, this)) {
                return;
            }
            const QString after = Song.NoteHistoryLines(QStringLiteral("PROP"), start, end);
            if (after == before) return;
            for (qint32 i = start; i <= end; ++i) services_.DeleteNoteCache(Song.CacheDir, i);
            Song.PushHistory(before, after, U(u"音符のプロパティ"));
            Song.SetModified(true);
            RedrawAll();
        },
        kUnexpected + CommandLine);
}

void Form1::mnPropRange_Click() {
    if (Song.NoteCount == 0) return;
    if (Song.SelStart < Song.NoteCount) {
        TargetNote = Song.SelStart;
        mnToneProp_Click();
    }
}

void Form1::mnNoteDefaultBase_Click() {
    TrapErrors([this] {
        frmDefaultProperty form(this);
        form.Form_Load();
        ModalDialogs::Exec(form);
    });
}

void Form1::mnNoteDefaultEnv_Click() {
    TrapErrors([this] {
        float tempo = 120, pre0 = 20, ovl0 = 10, pre1 = 0, ovl1 = 0;
        qint32 length = 480;
        QString env = GlobalSettings::App().DefaultEnv;
        QString pre = QStringLiteral("20"), ovl = QStringLiteral("10");
        const QVariant result =
            frmNotePropEx::ShowDialog(tempo, length, env, pre, ovl, pre0, ovl0, pre1, ovl1, this);
        if (result.isValid() && result.toBool()) GlobalSettings::App().DefaultEnv = env;
    });
}
