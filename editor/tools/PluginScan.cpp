// The plug-ins under the program folder's "plugins": their plugin.txt, the process-wide list, the lookup.
#include "PluginScan.h"

#include <sys/stat.h>

#include <QFile>

#include "AppPaths.h"
#include "Codepage.h"
#include "FileNames.h"
#include "Fs.h"
#include "Module1.h"
#include "NoteMan.h"
#include "RuntimeError.h"
#include "TextFile.h"

namespace PluginScan {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Written in CP932, or in UTF-8 by an editor that marks it so.
QString Text(const QString& path) { return Codepage::FromAnsiOrUtf8(Fs::ReadAll(path)); }

QString QuotedIfBlank(const QString& text) { return text.contains(u' ') ? u'"' + text + u'"' : text; }

// A TAB, CR or LF would split an entry of the list into other fields or other entries.
bool HasSeparator(const QString& text) {
    return text.contains(u'\t') || text.contains(u'\r') || text.contains(u'\n');
}

// A name that cannot stand in a path as written: a backslash is a separator to the file layer, and
// a TAB, CR or LF would split the entry.
bool UnusableName(const QString& name) { return name.contains(u'\\') || HasSeparator(name); }

// The program with one pair of surrounding quotes taken off.
QString Unquoted(const QString& text) {
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"')) return text.mid(1, text.size() - 2);
    return text;
}

bool StartsAsProgram(const QString& path) {
    const QString native = Fs::Native(path);
    struct stat st;
    if (::stat(FileNames::ForSystem(native).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if ((st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0) return false;
    QFile file(native);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(4);
    return head == "\177ELF" || head.startsWith("#!");
}

}  // namespace

QString PluginsFolder() { return AppPaths::ProgramFolder() + QStringLiteral("/plugins"); }

qint32 ScanPlugins() {
    const QString base = PluginsFolder();
    QString text;
    if (Fs::IsDir(base)) {
        for (const QString& name : Fs::List(base, QStringLiteral("*.*"), true)) {
            // Linux marks a hidden folder by its leading dot; it has no read-only or system folders.
            if (name.startsWith(u'.') || UnusableName(name)) continue;
            ReadPluginTxt(base + u'/' + name, text);
        }
    }
    PluginList = text.isEmpty() ? QStringList() : text.split(kCrLf);
    return qint32(PluginList.size()) - 1;
}

void ReadPluginTxt(const QString& folder, QString& text) {
    QString type, name, execute, setup;
    const QString txt = folder + QStringLiteral("\\plugin.txt");
    if (Fs::IsFile(txt)) {
        for (const QString& line : TextFile::SplitLines(Text(txt))) {
            const QStringList parts = line.split(u'=');
            const QString key = parts[0].toLower();
            const QString value = parts.value(1);
            if (key == u"type") {
                type = value;
            } else if (key == u"name") {
                name = value;
            } else if (key == u"execute") {
                execute = value;
            } else if (key == u"setup") {
                setup = value;
            }
        }
        // A program whose path the list cannot hold is not run under another name: no entry.
        if (HasSeparator(execute)) return;
        // The texts that only name things keep blanks in place of the separators.
        name = NoteMan::CleanField(name);
        type = NoteMan::CleanField(type);
        setup = NoteMan::CleanField(setup);
        if (name.isEmpty()) name = execute;
        if (!execute.isEmpty()) execute = QuotedIfBlank(folder + u'\\' + execute);
        if (!setup.isEmpty()) setup = QuotedIfBlank(folder + u'\\' + setup);
    }
    if (execute.isEmpty()) {
        for (const QString& file : Fs::List(folder, QStringLiteral("*.*"))) {
            if (!IsPluginProgram(folder, file)) continue;
            if (name.isEmpty()) name = file;
            execute = folder + u'\\' + file;
            type.clear();
            break;
        }
    }
    if (execute.isEmpty()) return;
    text += QStringList{name, execute, type, setup, folder}.join(u'\t') + kCrLf;
}

bool IsPluginProgram(const QString& folder, const QString& name) {
    if (name.startsWith(u'.') || UnusableName(name) || name.compare(u"plugin.txt", Qt::CaseInsensitive) == 0)
        return false;
    if (name.endsWith(u".exe", Qt::CaseInsensitive)) return true;
    return StartsAsProgram(folder + u'/' + name);
}

QStringList FindPlugin(const QString& name) {
    for (const QString& entry : PluginList) {
        const QStringList f = entry.split(u'\t');
        if (!f[0].isEmpty() && f[0] == name) {
            QStringList fields = f;
            while (fields.size() < 5) fields << QString();
            return fields;
        }
    }
    return {};
}

QString RunPluginByName(const QString& name, const QString& text) {
    const QStringList f = FindPlugin(name);
    if (f.isEmpty()) return {};
    QString program = f[1];
    try {
        // Only a path below the plug-in's own folder: a bare name would be looked up on PATH.
        if (f[4].isEmpty() || !Unquoted(program).startsWith(f[4] + u'\\')) {
            throw RuntimeError(ErrFileNotFound,
                               QStringLiteral("プログラムがプラグインのフォルダーにありません: ") + program);
        }
        return Module1::RunOnTempFile(program, text, f[4]);
    } catch (const RuntimeError& e) {
        throw RuntimeError(e.Number(), QStringLiteral("プラグイン「%1」: %2").arg(name, e.Description()));
    }
}

}  // namespace PluginScan
