// Fields of a bank's text file whose bytes CP932 cannot give back, kept to be written back unchanged.
#include "KeptBytes.h"

#include "Codepage.h"

QString KeptBytes::Read(int column, const QByteArray& bytes, const QString& prefix) {
    const QString text = Codepage::FromAnsi(bytes);
    // The test is a round trip: text that CP932 cannot encode back to the same bytes is kept. The
    // kept bytes include the encoded prefix, so Write returns the whole field.
    if (Codepage::ToAnsi(text) != bytes) Keep(column, prefix + text, Codepage::ToAnsi(prefix) + bytes);
    return prefix + text;
}

void KeptBytes::Keep(int column, const QString& text, const QByteArray& bytes) {
    // Only one entry is kept per column, so a later Keep replaces the earlier one.
    fields_.removeIf([column](const Field& f) { return f.column == column; });
    fields_.append({column, text, bytes});
}

QByteArray KeptBytes::Write(int column, const QString& text) const {
    for (const Field& f : fields_)
        if (f.column == column && f.text == text) return f.bytes;
    return Codepage::ToAnsi(text);
}

QString KeptBytes::Warning(const QStringList& files) {
    return QString::fromUtf16(
               u"次のファイルにはShift_JIS（CP932）として読めない文字が含まれています。\n"
               u"編集しない行は読み込んだときのまま保存されます。\n\n") +
           files.join(u'\n');
}
