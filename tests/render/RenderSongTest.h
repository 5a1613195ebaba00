// A song, a window host and a throwaway voice bank for the render tests.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "../core/FakeWindowHost.h"
#include "../support/FakeBatchTools.h"
#include "../support/TestFiles.h"
#include "Codepage.h"
#include "GlobalSettings.h"
#include "OtoSettings.h"
#include "SongModel.h"

struct TestNote {
    QString lyric;
    // With 36 as C4, 38 is D4, which matches the pitch names in the cache file names.
    qint32 note = 36;  // C4
    qint32 ticks = 1920;
    QString record;
};

class RenderSongTest : public ::testing::Test {
protected:
    void SetUp() override {
        GlobalSettings::ResetToStart();
        QDir().mkpath(Bank());
        QDir().mkpath(Work());
        song.VoiceDir = Bank();
        song.TempFolder = Work();
        // The bank's settings are reloaded from an empty bank so that none from an earlier test
        // remain.
        SetBank({}, {});
    }

    QString Path(const QString& name) const { return dir_.path() + "/" + name; }
    QString Bank() const { return Path("bank"); }
    QString Work() const { return Path("work"); }

    static void WriteBytes(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }
    // Paths the editor made may use "\\" as a separator.
    static QByteArray ReadBytes(const QString& path) {
        // Returns empty bytes when the file cannot be opened, so a missing output compares unequal
        // rather than failing here.
        QFile file(QString(path).replace(u'\\', u'/'));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QByteArray AnsiLines(const QStringList& lines) {
        // An empty list gives empty bytes, not a lone CRLF.
        return Codepage::ToAnsi(lines.isEmpty() ? QString() : lines.join("\r\n") + "\r\n");
    }

    // The bank's oto.ini (none when empty), empty sample files and prefix.map rows; reloaded.
    void SetBank(const QStringList& oto, const QStringList& samples, const QStringList& prefixMap = {}) {
        // The old bank is removed first, so files from an earlier call do not stay beside the new
        // ones.
        QDir(Bank()).removeRecursively();
        QDir().mkpath(Bank());
        if (!oto.isEmpty()) WriteBytes(Bank() + "/oto.ini", AnsiLines(oto));
        if (!prefixMap.isEmpty()) WriteBytes(Bank() + "/prefix.map", AnsiLines(prefixMap));
        for (const QString& sample : samples) WriteBytes(Bank() + "/" + sample, {});
        OtoSettings::LoadOtoIni(Bank());
        OtoSettings::LoadPrefixMap(Bank());
    }

    // The logging stand-ins "splicer" and "resampler" in folder.
    static void InstallFakeTools(const QString& folder) {
        for (const char* tool : {"splicer", "resampler"}) {
            WriteBytes(folder + "/" + tool, kFakeBatchTool);
            // Owner read, write and execute are set so the scripts can be run as programs.
            QFile::setPermissions(folder + "/" + tool,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }

    void SetNotes(const QList<TestNote>& notes) {
        song.Notes.clear();
        song.Lengs.clear();
        song.Words.clear();
        song.Datas.clear();
        for (const TestNote& n : notes) {
            song.Notes << n.note;
            song.Lengs << n.ticks;
            song.Words << n.lyric;
            song.Datas << n.record;
        }
        song.NoteCount = qint32(notes.size());
        // An empty song still gets one zero note, one zero length and one empty record, with Words
        // left empty, while NoteCount stays 0.
        if (notes.isEmpty()) {
            song.Notes << 0;
            song.Lengs << 0;
            song.Datas << QString();
        }
    }

    QTemporaryDir dir_;
    FakeWindowHost host;
    // Declared after `host`, and members are built in declaration order, so `host` already exists
    // when the song takes it.
    SongModel song{host};
};
