// The main window's cross-fade, envelope and parameter-correction commands on the selected notes.
#include <QAction>
#include <QPushButton>

#include "EnvelopeCommands.h"
#include "ErrorTrap.h"
#include "Form1.h"
#include "MsgBoxStyle.h"
#include "Prompts.h"
#include "RenderCache.h"
#include "RunningWindow.h"
#include "frmNotePropEx.h"

namespace {

QString U(const char16_t* text) { return QString::fromUtf16(text); }

const QString kUnexpected = U(u"予期せぬエラー");

}  // namespace

// Each button forwards to the matching menu handler or is forwarded to by it, so every command has
// one body however it is started.
void Form1::ConnectEnvelopeHandlers() {
    OnTriggered(mnCrossFadeEnv, &Form1::mnCrossFadeEnv_Click);
    OnTriggered(mnCorrectCrossFade, &Form1::mnCorrectCrossFade_Click);
    OnTriggered(mnResetEnvelop, &Form1::mnResetEnvelop_Click);
    OnTriggered(mnCorrectParams, &Form1::mnCorrectParams_Click);
    OnTriggered(mnForStretch, &Form1::mnForStretch_Click);
    OnTriggered(mnEnvelope, &Form1::mnEnvelope_Click);
    OnTriggered(mnEnvEdit, &Form1::mnEnvEdit_Click);
    connect(cmdCrossFadeEnv, &QPushButton::clicked, this, [this] { cmdCrossFadeEnv_Click(); });
    connect(cmdCorrectCrossFade, &QPushButton::clicked, this, [this] { cmdCorrectCrossFade_Click(); });
    connect(cmdResetEnvelop, &QPushButton::clicked, this, [this] { cmdResetEnvelop_Click(); });
    connect(cmdAcceptAutoCorrect, &QPushButton::clicked, this, [this] { cmdAcceptAutoCorrect_Click(); });
}

// Passes the cross-fade envelope computed for the whole song to Commit, with no error caption of
// its own, unlike the commands that append CommandLine to kUnexpected.
void Form1::cmdCrossFadeEnv_Click() {
    TrapErrors([this] {
        EnvelopeCommands::Commit(Song, EnvelopeCommands::CrossFadeEnvelope(Song),
                                 U(u"クロスフェードのエンベロープ"), true, true);
    });
}

void Form1::mnCrossFadeEnv_Click() { cmdCrossFadeEnv_Click(); }

// Stops silently when SelectedRange finds no selection, before the progress window is loaded or
// any message is shown.
void Form1::cmdCorrectCrossFade_Click() {
    TrapErrors(
        [this] {
            const std::optional<EnvelopeCommands::Range> range = EnvelopeCommands::SelectedRange(Song);
            if (!range) return;
            // Unloaded on the way out, also before an error is shown.
            const std::unique_ptr<RunningWindow> window = RunningWindow::Load();
            window->SetCaption(U(u"クロスフェード最適化"));
            window->SetButtonVisible(false);
            // The progress callback rewrites the label with a done/total count, for example
            // "(3/10)", shows the window only on the first report (done == 0), and refreshes it on
            // every report.
            const auto progress = [&window](qint32 done, qint32 total) {
                window->SetLabel(U(u"クロスフェード最適化中 (") + QString::number(done) + u'/' +
                                 QString::number(total) + u')');
                if (done == 0) window->Show();
                window->Refresh();
            };
            const EnvelopeCommands::Outcome outcome = EnvelopeCommands::CorrectCrossFade(Song, progress);
            // With no change, a message is shown and Commit is never reached, so the song is left
            // as it was.
            if (!outcome.Changed()) {
                MsgBox(U(u"対象なし/最適化済み/キャッシュがありません"), MsgBoxStyle::Exclamation, QString());
                return;
            }
            // The range is inclusive at both ends: start 2 and end 4 delete the caches of notes 2,
            // 3 and 4. This happens before Commit, and only when the answer is Yes.
            if (MsgBox(U(u"適用範囲のキャッシュを削除しますか？"), MsgBoxStyle::YesNo | MsgBoxStyle::Question,
                       QString()) == MsgBoxAnswer::Yes) {
                for (qint32 i = range->start; i <= range->end; ++i)
                    RenderCache::DeleteNoteCache(Song.CacheDir, i);
            }
            EnvelopeCommands::Commit(Song, outcome, U(u"クロスフェード最適化"), false, false);
        },
        kUnexpected + CommandLine);
}

void Form1::mnCorrectCrossFade_Click() { cmdCorrectCrossFade_Click(); }

void Form1::mnResetEnvelop_Click() {
    TrapErrors(
        [this] {
            EnvelopeCommands::Commit(Song, EnvelopeCommands::ResetEnvelope(Song),
                                     U(u"エンベロープのリセット"), false, true);
        },
        kUnexpected + CommandLine);
}

void Form1::cmdResetEnvelop_Click() { mnResetEnvelop_Click(); }

// RedrawAll runs after Commit inside the same trap, so a Commit that throws also skips the redraw.
void Form1::mnCorrectParams_Click() {
    TrapErrors([this] {
        EnvelopeCommands::Commit(Song, EnvelopeCommands::CorrectParams(Song), U(u"パラメータの補正"), true,
                                 false);
        RedrawAll();
    });
}

void Form1::cmdAcceptAutoCorrect_Click() { mnCorrectParams_Click(); }

void Form1::mnForStretch_Click() {
    TrapErrors([this] {
        EnvelopeCommands::Commit(Song, EnvelopeCommands::ForStretch(Song), U(u"stretchの補正"), true, false);
    });
}

// The lambda forwards the nine references unchanged to frmNotePropEx::ShowDialog, with this window
// as the dialog's owner, and returns its result to EditEnvelope.
void Form1::mnEnvelope_Click() {
    TrapErrors([this] {
        const auto dialog = [this](float& Tempo, qint32& Length, QString& env, QString& pre, QString& ovl,
                                   float& pre0, float& ovl0, float& pre1, float& ovl1) {
            return frmNotePropEx::ShowDialog(Tempo, Length, env, pre, ovl, pre0, ovl0, pre1, ovl1, this);
        };
        EnvelopeCommands::Commit(Song, EnvelopeCommands::EditEnvelope(Song, dialog), U(u"エンベロープ"),
                                 false, true);
    });
}

void Form1::mnEnvEdit_Click() { mnEnvelope_Click(); }
