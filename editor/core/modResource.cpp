// Translation files that replace a window's captions and tool tips, found by the window's name.
#include "modResource.h"

#include "AppPaths.h"
#include "ErrorTrap.h"
#include "Fs.h"
#include "ModEnc.h"

namespace modResource {

namespace {

TextApplier& Applier() {
    static TextApplier applier;
    return applier;
}

// One "key=value" line; false for lines the format passes over.
bool ParseLine(const QString& line, FormText& text) {
    const QStringList parts = line.split('=');
    if (parts.size() != 2) return false;
    const QString& key = parts[0];
    text.value = parts[1];
    if (text.value.size() > 2 && text.value.startsWith('"') && text.value.endsWith('"')) {
        text.value = text.value.mid(1, text.value.size() - 2);
    }
    if (key == "Caption") {
        text.control.clear();
        text.property = key;
        return true;
    }
    const QStringList names = key.split('.');
    if (names.size() != 2 || names[0].isEmpty()) return false;
    if (names[1] != "Caption" && names[1] != "ToolTipText") return false;
    text.control = ModEnc::DecodeResName(names[0]);
    text.property = names[1];
    return !text.control.isEmpty();
}

}  // namespace

QString FormTextFileName(const QString& formName, const QString& kind) {
    return ModEnc::EncodeResName(formName).left(10) + "." + kind + "string.txt";
}

QList<FormText> ParseFormTexts(const QByteArray& bytes) {
    QList<FormText> texts;
    QString line;
    const qsizetype units = bytes.size() / 2;
    for (qsizetype i = 0; i < units; ++i) {
        const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                                (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
        if (unit == 0xFEFF) continue;
        if (unit != u'\r') {
            line += QChar(unit);
            continue;
        }
        ++i;  // the unit after a carriage return is dropped unread
        FormText text;
        if (ParseLine(line, text)) texts << text;
        line.clear();
    }
    return texts;  // a last line without a carriage return is not applied
}

QList<FormText> ReadFormTexts(const QString& formName, const QString& kind) {
    const QString folder = AppPaths::ReadPath("res");
    if (!Fs::IsDir(folder)) return {};
    const QString file = folder + "/" + FormTextFileName(formName, kind);
    if (!Fs::IsFile(file)) return {};
    return ParseFormTexts(Fs::ReadAll(file));
}

void SetTextApplier(TextApplier applier) { Applier() = std::move(applier); }

void LoadFormTexts(QObject* form, const QString& kind) {
    if (!form) return;
    const QList<FormText> texts = ReadFormTexts(form->objectName(), kind);
    if (!Applier()) return;
    for (const FormText& text : texts) Applier()(form, text);
}

void LoadMenuTexts(QObject* form) { LoadFormTexts(form, "menu"); }

void LoadOwnTexts(QObject* form) {
    if (!form) return;
    const QString kind =
        form->objectName() == u"frmNoteProperty" ? QStringLiteral("labelbutton") : QStringLiteral("menu");
    // An unreadable file leaves the window in its own texts; it still opens.
    IgnoreErrors([&] { LoadFormTexts(form, kind); });
}

void LoadLabelButtonTexts(QObject* form) { LoadFormTexts(form, "labelbutton"); }

}  // namespace modResource
