// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QTCOMPAT_H
#define QTCOMPAT_H

// What differs between the Qt generations the programs build with (Qt 5.12 and later, Qt 6),
// kept in one place so the rest of the code reads the same for both.

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QVector>
#include <QtGlobal>

namespace QtCompat {

// Qt::SkipEmptyParts arrived in 5.14; QString's own enum was removed in Qt 6.
#if QT_VERSION >= QT_VERSION_CHECK(5, 14, 0)
constexpr Qt::SplitBehavior skipEmptyParts = Qt::SkipEmptyParts;
#else
constexpr QString::SplitBehavior skipEmptyParts = QString::SkipEmptyParts;
#endif

// QVector's range constructor arrived in 5.14.
template<typename T>
QVector<T> vectorOf(const T *first, const T *last)
{
#if QT_VERSION >= QT_VERSION_CHECK(5, 14, 0)
    return QVector<T>(first, last);
#else
    QVector<T> v;
    v.reserve(int(last - first));
    for (; first != last; ++first)
        v.append(*first);
    return v;
#endif
}

// Call before the application object exists. Qt 6 always scales by the screen's device pixel
// ratio; Qt 5 is told to do the same, so a window looks the same on a high-density screen
// whichever generation it was built with.
inline void prepareApplication()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
#endif
}

// Where Qt's own translations (qtbase_*.qm) are installed.
inline QString translationsPath()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#else
    return QLibraryInfo::location(QLibraryInfo::TranslationsPath);
#endif
}

} // namespace QtCompat

#endif // QTCOMPAT_H
