// The profile file, the recent-file list across application objects, and the command line.
#include "TestFrame.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Checks that settings survive in the profile file and that command lines turn into the right
// shell command. The profile tests give an application object a file name, load, change entries
// and call ExitInstance, then read the file as text or through a second object. The name must be
// set before LoadStdProfileSettings, which reads from it. The command-line tests start from
// FileNothing, so that any other command must come from the arguments.
CString ReadAll(const CString& path)
{
    QFile f(QString::fromStdString(path));
    f.open(QIODevice::ReadOnly);
    return f.readAll().toStdString();
}

TEST(Profile, IniKeepsSectionsWithBlanksAndUnknownLines)
{
    CIniFile ini;
    ini.Parse("; kept\n[Recent File List]\nFile1=/a b/c.wav\n[Other]\nx = 1\n");
    // Section and key are found whatever their case, though the file keeps its own spelling.
    EXPECT_EQ(ini.Get("recent file list", "FILE1").value_or(""), "/a b/c.wav");
    EXPECT_EQ(ini.Get("Other", "x").value_or(""), "1");
    ini.Set("Recent File List", "File2", "/d.wav");
    ini.Set("Settings", "PreviewPages", "1");
    ini.Remove("Other", "x");
    // File2 joins the end of its existing section, while Settings is new and goes last after a
    // blank line. Removing the only key of Other leaves its heading in place.
    EXPECT_EQ(ini.Format(),
              "; kept\n[Recent File List]\nFile1=/a b/c.wav\nFile2=/d.wav\n[Other]\n\n[Settings]\nPreviewPages=1\n");
}

TEST(Profile, FileIsNamedAfterTheExecutableInTheConfigurationFolder)
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Also protects the lines below, which build strings from this pointer.
    ASSERT_NE(xdg, nullptr);
    EXPECT_EQ(AfxProfilePath("wavedesk"), CString(xdg) + "/wavedesk.INI");
    // A copy is needed because setenv may invalidate the pointer that getenv returned.
    CString saved = xdg;
    // An empty value counts as unset, so the path falls back to .config under HOME.
    setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(AfxProfilePath("wavedesk"), CString(std::getenv("HOME")) + "/.config/wavedesk.INI");
    // Restored because the environment is shared by the tests that run later in this process.
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

TEST(Profile, RecentFilesKeepFourNewestFirstAndSurviveANewApplication)
{
    CString profile;
    {
        CTestApp app;
        app.m_pszProfileName = profile = QDir::temp().filePath("mru-test.INI").toStdString();
        // Entries left by an earlier run would otherwise be loaded into the list.
        QFile::remove(QString::fromStdString(profile));
        app.LoadStdProfileSettings(4);
        // Adding 2.wav again moves it to the front instead of listing it twice: 3, 2, 1 becomes 2,
        // 3, 1. After 4 and 5 the list is 5, 4, 2, 3, and 1 has dropped off.
        for (const char* p : {"/w/1.wav", "/w/2.wav", "/w/3.wav", "/w/2.wav", "/w/4.wav", "/w/5.wav"})
            app.AddToRecentFileList(p);
        EXPECT_EQ(app.m_pRecentFileList->GetCount(), 4);
        // The file is read only after this call, which saves the list.
        app.ExitInstance();
    }
    CString text = ReadAll(profile);
    EXPECT_NE(text.find("[Recent File List]\nFile1=/w/5.wav\nFile2=/w/4.wav\nFile3=/w/2.wav\nFile4=/w/3.wav\n"),
              CString::npos)
        << text;
    CTestApp again;
    again.m_pszProfileName = profile;
    again.LoadStdProfileSettings(4);
    const CRecentFileList& list = *again.m_pRecentFileList;
    EXPECT_EQ(list[0], "/w/5.wav");
    EXPECT_EQ(list[3], "/w/3.wav");
    // The remaining entries move up to 4, 2, 3, so 3.wav is now File3 and the old File4 must
    // disappear.
    again.m_pRecentFileList->Remove(0);
    again.ExitInstance();
    EXPECT_NE(ReadAll(profile).find("File3=/w/3.wav\n"), CString::npos);
    EXPECT_EQ(ReadAll(profile).find("File4="), CString::npos) << "an emptied entry leaves the file";
}

TEST(Profile, AnyFileNameReadsBackAsItselfAndTouchesNoOtherEntry)
{
    // Each name holds something the INI syntax could misread: line breaks, an equals sign,
    // brackets, bytes that are not UTF-8, outer blanks, quotes or backslashes.
    const CString names[] = {
        "/w/a\n[Recent File List]\nFile4=injected.wav\n[Settings]\nPreviewPages=9\n",
        "/w/key=value.wav",
        "/w/[Settings]",
        "/w/\xff\xfe\x80.wav",
        "/w/  blanks at both ends  ",
        "/w/x.wav  ",
        "/w/\"quoted\".wav\"",
        "/w/back\\slash\\n\\.wav",
        "/w/cr\r\n.wav",
    };
    CString profile = QDir::temp().filePath("mru-names.INI").toStdString();
    for (const CString& name : names) {
        QFile::remove(QString::fromStdString(profile));
        {
            CTestApp app;
            app.m_pszProfileName = profile;
            app.LoadStdProfileSettings(4);
            // A neighbouring entry, added first so that the odd name ends up at index 0 and this
            // one at index 1.
            app.AddToRecentFileList("/w/older.wav");
            app.AddToRecentFileList(name.c_str());
            app.WriteProfileInt("Settings", "PreviewPages", 1);
            app.ExitInstance();
        }
        CTestApp again;
        again.m_pszProfileName = profile;
        again.LoadStdProfileSettings(4);
        EXPECT_EQ((*again.m_pRecentFileList)[0], name) << ReadAll(profile);
        EXPECT_EQ((*again.m_pRecentFileList)[1], "/w/older.wav") << ReadAll(profile);
        // The first name contains a File4 line, which would raise the count if it were read as an
        // entry.
        EXPECT_EQ(again.m_pRecentFileList->GetCount(), 2) << ReadAll(profile);
        // The same name also carries PreviewPages=9, so reading 1 shows that the real setting was
        // not replaced.
        EXPECT_EQ(again.GetProfileInt("Settings", "PreviewPages", 0), 1u) << ReadAll(profile);
        again.ExitInstance();
    }
}

struct CommandLineCase {
    std::vector<CString> args;
    int command;
    const char* file;
    const char* printer;
    // Defaults to empty so that only the /pt rows need to give a port.
    const char* port = "";
};

TEST(CommandLine, ParsedAsTheFrameworkDoesWithNothingAsTheStartingCommand)
{
    // A leading slash alone makes no switch, as /tmp/a.wav shows. The print switch is matched by
    // case, so /P becomes the file name and the a.wav after it does not replace it. After /pt come
    // file, printer, driver and port, of which the driver is not checked.
    const CommandLineCase cases[] = {
        {{}, CCommandLineInfo::FileNothing, "", ""},
        {{"/tmp/a.wav"}, CCommandLineInfo::FileNothing, "/tmp/a.wav", ""},
        {{"/p", "/tmp/a.wav"}, CCommandLineInfo::FilePrint, "/tmp/a.wav", ""},
        {{"-p", "a.wav"}, CCommandLineInfo::FilePrint, "a.wav", ""},
        {{"/pt", "a.wav", "Office", "drv", "port"}, CCommandLineInfo::FilePrintTo, "a.wav", "Office", "port"},
        {{"/pt", "a.wav", "PDF", "", "out.pdf"}, CCommandLineInfo::FilePrintTo, "a.wav", "PDF", "out.pdf"},
        {{"/dde"}, CCommandLineInfo::FileDDE, "", ""},
        {{"-Embedding"}, CCommandLineInfo::FileNothing, "", ""},
        {{"/automation"}, CCommandLineInfo::FileNothing, "", ""},
        {{"/P", "a.wav"}, CCommandLineInfo::FileNothing, "/P", ""},
    };
    for (const CommandLineCase& c : cases) {
        CTestApp app;
        app.SetCommandLine(c.args);
        CCommandLineInfo info;
        // Set before parsing, which leaves it alone unless a switch asks for another command.
        info.m_nShellCommand = CCommandLineInfo::FileNothing;
        app.ParseCommandLine(info);
        CString joined;
        for (const CString& a : c.args) joined += a + " ";
        EXPECT_EQ(int(info.m_nShellCommand), c.command) << joined;
        EXPECT_EQ(info.m_strFileName, c.file) << joined;
        EXPECT_EQ(info.m_strPrinterName, c.printer) << joined;
        EXPECT_EQ(info.m_strPortName, c.port) << joined;
    }
}

TEST(CommandLine, NothingOrALoneFileOpensNoDocumentAndSwitchesAreIgnored)
{
    for (std::vector<CString> args :
         {std::vector<CString>{}, {MakeTempFile("lone.wav")}, {"/dde"}, {"-Embedding"}, {"/Automation"}}) {
        CTestApp app;
        ASSERT_TRUE(app.InitInstance());
        app.SetCommandLine(args);
        CCommandLineInfo info;
        info.m_nShellCommand = CCommandLineInfo::FileNothing;
        app.ParseCommandLine(info);
        // Success is expected even though nothing is opened, since FALSE would tell the
        // application to quit.
        EXPECT_TRUE(app.ProcessShellCommand(info));
        EXPECT_TRUE(app.m_pTemplate->GetDocuments().empty());
        // Each round has its own application and main window, so the window is destroyed before
        // app goes out of scope.
        app.m_pMainWnd->DestroyWindow();
    }
}

}  // namespace
