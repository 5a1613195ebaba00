// The list of known voice banks and the reading of a bank's profile text (character.txt).
#include "VoiceBanks.h"

#include <QDir>
#include <QSet>

#include "AppPaths.h"
#include "Fs.h"
#include "GlobalSettings.h"
#include "TextFile.h"

namespace VoiceBanks {

namespace {

const QChar kTab = '\t';
const QString kWideColon = QStringLiteral("：");

// The references write straight into ReadCharacterTxt's outputs; alias is kept per pass, as only
// the alias loop reads it.
struct Profile {
    QString& name;
    QString& image;
    QString& sample;
    QString& author;
    QString& web;
    QString& other;
    QString alias;
};

QString ProfileFile(const QString& folder) {
    if (folder.isEmpty()) return {};
    // The three spellings are tried in this order and the first existing file wins; an empty
    // folder yields no file.
    for (const char* name : {"character.txt", "charactar.txt", "charactor.txt"}) {
        const QString path = folder + "\\" + name;
        if (Fs::IsFile(path)) return path;
    }
    return {};
}

void ReadKeyValue(const QString& line, qsizetype eq, Profile& p) {
    const QString key = line.left(eq);
    // The value ends at a second "=".
    const QString value = line.mid(eq + 1).section(u'=', 0, 0);
    // Keys match case-sensitively; a key=value line never adds to other.
    if (key == "name") {
        p.name = value;
    } else if (key == "image") {
        p.image = value;
    } else if (key == "sample") {
        p.sample = value;
    } else if (key == "author") {
        p.author = value;
    } else if (key == "web") {
        p.web = value;
    } else if (key == "alias") {
        p.alias = value;
    }
}

// Lines of the older profile form: "key：value", with an ASCII colon read as the wide one.
void ReadOldForm(QString line, Profile& p) {
    line.replace(':', kWideColon);
    if (!line.contains(kWideColon)) return;
    const auto after = [&](const QString& key) { return line.mid(key.size()); };
    for (const QString& key :
         {QStringLiteral("名前："), QStringLiteral("画像："), QStringLiteral("イメージ：")}) {
        if (!line.startsWith(key)) continue;
        // Name and image are set only while still empty, so the first line giving an image wins; a
        // sample line overwrites each time, other colon lines are appended to other, and lines
        // with no colon are dropped.
        QString& field = key == QStringLiteral("名前：") ? p.name : p.image;
        if (field.isEmpty()) field = after(key);
        return;
    }
    if (line.startsWith(QStringLiteral("サンプル："))) {
        p.sample = after(QStringLiteral("サンプル："));
        return;
    }
    p.other += line + "\r\n";
}

void ReadProfile(const QString& path, Profile& p) {
    for (const QString& line : TextFile::ReadAnsiLines(path)) {
        if (line.isEmpty()) continue;
        // A line holding "=" anywhere is read as key=value, even if it also has a colon.
        const qsizetype eq = line.indexOf('=');
        if (eq >= 0) {
            ReadKeyValue(line, eq, p);
        } else {
            ReadOldForm(line, p);
        }
    }
}

// One spelling per folder, so an alias chain can tell that it came back.
QString FolderKey(const QString& folder) { return QDir::cleanPath(Fs::Native(folder)); }

}  // namespace

QStringList& VoiceList() {
    // One list for the whole process; ScanVoiceBanks clears and refills it.
    static QStringList list;
    return list;
}

int ScanVoiceBanks() {
    VoiceList().clear();
    const AppSettings& app = GlobalSettings::App();
    const QString root =
        app.VoiceRoot.isEmpty() ? AppPaths::ProgramFolder() + "\\voice\\" : app.VoiceRoot + "\\";
    for (const QString& sub : Fs::List(root, "*", true)) {
        const QString folder = root + sub;
        // Only the exact name character.txt is looked for here, though the profile reader also
        // accepts two other spellings.
        if (Fs::IsFile(folder + "\\character.txt") || !Fs::List(folder, "*.wav").isEmpty()) {
            AddVoiceBank(root, sub, QString());
        }
    }
    for (const QString& entry : app.OtoList) {
        if (entry.isEmpty()) continue;
        const qsizetype tab = entry.indexOf(kTab);
        const QString name = entry.left(tab), folder = tab < 0 ? QString() : entry.mid(tab + 1);
        // No TAB makes the entry a bare name with an empty folder. The folder splits after its
        // last slash or backslash, e.g. "C:\v\bankA" gives "C:\v\" and "bankA".
        const qsizetype cut = qMax(folder.lastIndexOf('\\'), folder.lastIndexOf('/')) + 1;
        AddVoiceBank(folder.left(cut), folder.mid(cut), name);
    }
    return int(VoiceList().size());
}

void AddVoiceBank(const QString& parentFolder, const QString& folderName, const QString& registeredName) {
    QString folder = parentFolder + folderName, name, image, sample, author, web, other;
    ReadCharacterTxt(folder, name, image, sample, author, web, other);
    // The profile's name wins, then the registered name, then the folder name.
    if (name.isEmpty()) name = registeredName.isEmpty() ? folderName : registeredName;
    // folder now names the last folder of the alias chain, which is what the entry records.
    VoiceList().append(QStringList{name, folder, image, sample, author, web}.join(kTab));
}

void ReadCharacterTxt(QString& folder, QString& name, QString& image, QString& sample, QString& author,
                      QString& web, QString& other) {
    QSet<QString> read;
    for (;;) {
        // Emptied on each pass, so name and image come from the last folder alone, while sample,
        // author and web keep an earlier folder's value unless overwritten.
        name.clear();
        image.clear();
        // The folder is marked before its profile is read, so an alias back to it, in any spelling
        // FolderKey makes equal, stops the loop.
        read.insert(FolderKey(folder));
        Profile profile{name, image, sample, author, web, other, QString()};
        const QString path = ProfileFile(folder);
        if (!path.isEmpty()) ReadProfile(path, profile);
        if (profile.alias.isEmpty() || read.contains(FolderKey(profile.alias))) return;
        folder = profile.alias;
    }
}

}  // namespace VoiceBanks
