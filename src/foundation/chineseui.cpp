#include "chineseui.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <memory>

namespace {

const QString kQtTranslation = QStringLiteral("qtbase_zh_CN");

QPointer<QTranslator> &installed()
{
    static QPointer<QTranslator> translator;
    return translator;
}

} // namespace

namespace ChineseUi {

QStringList translationFolders()
{
    return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

bool installQtTranslation(const QStringList &folders)
{
    if (installed()) {
        QCoreApplication::removeTranslator(installed());
        delete installed();
    }
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    for (const QString &folder : folders) {
        // load() refuses a file that is not a translation.
        if (folder.isEmpty() || !translator->load(kQtTranslation, folder))
            continue;
        QCoreApplication::installTranslator(translator.get());
        installed() = translator.release();
        return true;
    }
    return false;
}

void useSansSerifFont()
{
#ifdef Q_OS_WIN
    // Asked for in order, each face drawing what the ones before it lack: Windows' Chinese
    // interface faces; the system's interface face, for Latin text where neither is installed;
    // then a Chinese sans-serif face of Windows 10 and later. Han characters missing from all
    // of them would otherwise come from Qt's fallback, which on Windows is often SimSun, a
    // serif face.
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Microsoft YaHei UI"), QStringLiteral("Microsoft YaHei"),
                      font.family(), QStringLiteral("DengXian")});
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
#endif
}

} // namespace ChineseUi
