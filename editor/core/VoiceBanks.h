// The list of known voice banks and the reading of a bank's profile text (character.txt).
#pragma once

#include <QString>
#include <QStringList>

namespace VoiceBanks {

// VoiceListEntry texts: name, folder, image, sample, author, web, TAB-separated; the banks of the
// voice root in listing order, then the registered banks (OtoList) in their order.
QStringList& VoiceList();

// Rebuilds VoiceList; returns its number of entries.
int ScanVoiceBanks();

// Appends the entry of parentFolder + folderName (parentFolder ends with a separator or is empty).
void AddVoiceBank(const QString& parentFolder, const QString& folderName, const QString& registeredName);

// Reads the profile of folder, following "alias" lines to other folders (a chain that comes back
// to a folder already read ends there); folder becomes the folder last read. name and image are
// emptied first; the others change only where a line sets them, other grows by appended lines.
void ReadCharacterTxt(QString& folder, QString& name, QString& image, QString& sample, QString& author,
                      QString& web, QString& other);

}  // namespace VoiceBanks
