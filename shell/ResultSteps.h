#pragma once
// Settings and constants of the result steps (the steps themselves are members of TMainFrm).
#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The notice every graph is stamped with when no NoticeText is set in the installation's
// settings file.
inline const QString kDefaultNoticeText = QStringLiteral("Quorvel v2.0 - Copyright (c) The Quorvel developers");

// The one-line notice stamped onto every graph: the setting NoticeText of the installation,
// or kDefaultNoticeText when it is missing or empty.
QString NoticeText();

// Paths ("img/<name>" as the system's bytes) of the entries of img below the current
// directory, taken now, whose names match the wildcard and none of the wildcards of spared:
// hidden and system entries included, and names that are not valid UTF-8 as well. Throws
// qv::FolderListError when img is there and cannot be listed (so do the deletions below).
QList<QByteArray> ImageFolderEntries(const QString &pattern, const QStringList &spared = {});

// Deletes the entries that ImageFolderEntries finds, and the temporary files that writes of
// such names left behind when they were stopped midway (those of spared names excepted),
// adding the name of each one deleted to deleted when given. Returns one text per entry that
// could not be deleted: "img/<name>: <reason>". Names are given as ReadableFileName shows
// them.
QStringList DeleteImageEntries(const QString &pattern, const QStringList &spared = {},
                               QSet<QString> *deleted = nullptr);

// Deletes img/<fileName> and the temporary files that writes of it left behind, adding the
// name of each one deleted to deleted when given. Returns, as DeleteImageEntries, one text
// per entry that is there and could not be deleted. Throws qv::FolderListError, deleting
// nothing, when img is there and cannot be listed.
QStringList DeleteImageFileAndTemporaries(const QString &fileName, QSet<QString> *deleted = nullptr);

// Deletes the entries that ImageFolderEntries finds that have their converted copy
// ("<name>.bmp") beside them. Returns, as DeleteImageEntries, the entries that stayed.
QStringList DeleteConvertedImageEntries(const QString &pattern, const QStringList &spared);

// The images named in the converter's output lines as not converted, each as
// "img/<name>" when it lies in imageFolder (the converter's working folder).
QStringList ImagesNotConverted(const QStringList &lines, const QString &imageFolder);
