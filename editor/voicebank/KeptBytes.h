// Fields of a bank's text file whose bytes CP932 cannot give back (UTF-8 text, stray bytes): they are
// written back as they were read for as long as the field keeps the text it was read as.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class KeptBytes {
public:
    // prefix and the bytes as CP932 text; remembers them for column when encoding that text would not give
    // them back.
    QString Read(int column, const QByteArray& bytes, const QString& prefix = {});
    // Remembers bytes for column while it holds text.
    void Keep(int column, const QString& text, const QByteArray& bytes);
    // The bytes to write for column when it holds text: the kept ones, else the text in CP932.
    QByteArray Write(int column, const QString& text) const;
    // Whether some field was read from bytes that are not CP932 text.
    bool Any() const { return !fields_.isEmpty(); }

    // What the tools say when they open such files.
    static QString Warning(const QStringList& files);

private:
    struct Field {
        int column;
        QString text;
        QByteArray bytes;
    };
    QList<Field> fields_;
};
