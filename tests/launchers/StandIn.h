#pragma once
// Replaces a program of the working folder with a small shell script, so that a whole run
// can be driven without the outside program it starts.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

inline void StandIn(const QString &name, const QByteArray &script)
{
    QFile::remove(name);
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + script);
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}
