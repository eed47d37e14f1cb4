// main of the windowed tests: offscreen unless a platform is chosen, one QApplication, and a
// private configuration folder so no test touches the user's profile.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include <clocale>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string config = QDir::tempPath().toStdString() + "/wavedesk-test-XXXXXX";
    bool ownConfig = mkdtemp(config.data()) != nullptr;
    if (ownConfig) setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    if (ownConfig) QDir(QString::fromStdString(config)).removeRecursively();
    return result;
}
