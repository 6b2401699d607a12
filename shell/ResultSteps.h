#pragma once
// Settings and constants of the result steps (the steps themselves are members of TMainFrm).
#include <QSet>
#include <QString>
#include <QStringList>

// The notice every graph is stamped with when no NoticeText is set in the installation's
// settings file.
inline const QString kDefaultNoticeText = QStringLiteral("Quorvel v2.0 - Copyright (c) The Quorvel developers");

// The one-line notice stamped onto every graph: the setting NoticeText of the installation,
// or kDefaultNoticeText when it is missing or empty.
QString NoticeText();

// Full paths of the entries of img (below the current directory, taken now) whose names
// match the wildcard and none of the wildcards of spared, hidden and system entries included.
QStringList ImageFolderEntries(const QString &pattern, const QStringList &spared = {});

// Deletes the entries that ImageFolderEntries finds, adding the name of each one deleted to
// deleted when given. Returns one text per entry that could not be deleted:
// "img/<name>: <reason>".
QStringList DeleteImageEntries(const QString &pattern, const QStringList &spared = {},
                               QSet<QString> *deleted = nullptr);
