// The application delegate's services: working folders, resource copies, emptying "Caches", the
// auxiliary windows and the small class methods.

#include "ShellFixture.h"
#include "app/shell/Application.h"
#include "app/shell/AuxiliaryWindows.h"
#include "app/shell/MainWindow.h"
#include "app/shell/Messages.h"
#include "app/shell/VozazovStatAppDelegate.h"
#include "app/workspace/DynamicStatisticsPane.h"
#include "platform/DataStore.h"
#include "platform/Folders.h"
#include "platform/Resources.h"
#include "platform/StatusLine.h"

#include <functional>
#include <new>
#include <stdexcept>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QUndoStack>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace norvatek;
using norvatek::testing::ShellTest;
namespace fs = std::filesystem;

namespace {

// Makes a file that even its owner cannot remove (the immutable attribute as root, a read-only folder
// otherwise); false when the file system does not allow it.
bool makeUnremovable(const fs::path& file, bool unremovable) {
    // Root is not held by permission bits, and an ordinary user may not set the immutable
    // attribute, so each gets its own way. Removing a file needs write permission on its folder,
    // hence the change to the parent and not to the file.
    if (geteuid() != 0) {
        // The mode is replaced, not merged. Read and execute stay, so the file can still be listed
        // and found by fs::exists while its removal fails; undoing gives the owner full rights and
        // leaves group and others none.
        fs::permissions(file.parent_path(),
                        unremovable ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_all);
        return true;
    }
    // Read-only is enough for the attribute calls, and it has to be: an immutable file cannot be
    // opened for writing, so the later call that lifts the attribute would fail here.
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    // The present attributes are read first so that one bit changes and the others are written
    // back as they were. A file system without attributes fails here; the write is then skipped
    // and the caller gets false.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = unremovable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

}  // namespace

using AppDelegateTest = ShellTest;

TEST_F(AppDelegateTest, TheSupportFolderIsTheApplicationsOwnDataFolder) {
    const QByteArray previousData = qgetenv("XDG_DATA_HOME");
    const QString previousName = QCoreApplication::applicationName();
    // On Linux QStandardPaths takes the data folder from this variable, so the folders asked for
    // below land under the test's own root and not in the user's home.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(root().string()));
    configureApplication();
    const std::string folder = VozazovStatAppDelegate::applicationSupportFolder();
    const std::string home = VozazovStatAppDelegate::applicationHomeFolder();
    // An unset variable and an empty one both read as empty here, and both end up unset; for the
    // data folder the two mean the same. The environment and the application name belong to the
    // whole process, so both are put back for later tests.
    if (previousData.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", previousData);
    QCoreApplication::setApplicationName(previousName);

    EXPECT_EQ(fs::path(folder), root() / "Norvatek");
    // The last part of the home folder's path is not fixed by this test, so its parent is compared
    // and the folder itself is checked for existence.
    EXPECT_EQ(fs::path(home).parent_path(), root() / "Norvatek" / "Caches");
    EXPECT_TRUE(fs::is_directory(home));
}

TEST_F(AppDelegateTest, AnUnusableSupportFolderIsNamedInOneAlertBeforeAnyWindow) {
    // A regular file where the folder's parent should be: nothing can be created beneath it.
    writeFile(root() / "blocker", "x");
    // A path beneath a regular file cannot be created by any user, root included, where a
    // read-only folder would not stop root.
    const fs::path folder = root() / "blocker" / "Norvatek";
    platform::setApplicationSupportFolder(folder.string());
    EXPECT_FALSE(applicationSupportFolderUsable());
    ASSERT_EQ(alerts().count(), 1U);
    EXPECT_EQ(alerts().last().title, "Application Support File Error");
    EXPECT_NE(alerts().last().informativeText.find(folder.string()), std::string::npos);

    platform::setApplicationSupportFolder((root() / "usable").string());
    EXPECT_TRUE(applicationSupportFolderUsable());
    // The count is still the 1 from the unusable folder: a usable one adds no alert.
    EXPECT_EQ(alerts().count(), 1U);
}

TEST_F(AppDelegateTest, CopiesTheSampleDataAndHandbooksOnceAndKeepsEditedCopies) {
    VozazovStatAppDelegate::copyDatabaseIfNeeded();
    const auto source = platform::resourcePath("TestData", "csv");
    ASSERT_TRUE(source);
    EXPECT_EQ(readFile(support() / "TestDataCSV.csv"), readFile(*source));
    // The handbooks are checked by size, which an empty or cut-off copy of up to 1000 bytes would
    // fail.
    EXPECT_GT(fs::file_size(support() / "NorvatekTests.pdf"), 1000u);
    EXPECT_GT(fs::file_size(support() / "NorvatekDistributions.pdf"), 1000u);

    // The edit makes the file differ from the resource, so a second copy that overwrote it would
    // show in the next comparison.
    writeFile(support() / "TestDataCSV.csv", "Observation,Edited\n1,2\n");
    VozazovStatAppDelegate::copyDatabaseIfNeeded();
    EXPECT_EQ(readFile(support() / "TestDataCSV.csv"), "Observation,Edited\n1,2\n");
    EXPECT_EQ(VozazovStatAppDelegate::getDBPath(), (support() / "TestDataCSV.csv").string());
    EXPECT_TRUE(alerts().empty());

    fs::remove(support() / "TestDataCSV.csv");
    // Asking for the path does not copy the file again: with the copy gone the answer is empty and
    // one alert names the place searched.
    EXPECT_FALSE(VozazovStatAppDelegate::getDBPath());
    ASSERT_EQ(alerts().count(), 1u);
    EXPECT_EQ(alerts().last().title, "Norvatek");
    EXPECT_EQ(alerts().last().informativeText,
              "Cannot Find the Test Data at: '" + (support() / "TestDataCSV.csv").string() + "'.");
    EXPECT_EQ(alerts().last().buttons, std::vector<std::string>{"Ok"});
}

TEST_F(AppDelegateTest, TheDataStoreOpensOnFirstUseAndSavesAWellFormedStoreWhole) {
    const fs::path store = support() / "Norvatek.storedata";
    {
        // This delegate lives in a block of its own, so it is gone before the store file is
        // replaced by a broken one and a second delegate opens that.
        VozazovStatAppDelegate delegate;
        // Quitting before anything asked for the store quits at once and makes no store.
        EXPECT_EQ(delegate.applicationShouldTerminate(), VozazovStatAppDelegate::TerminateReply::TerminateNow);
        EXPECT_FALSE(fs::exists(store));
        ASSERT_NE(delegate.managedObjectModel(), nullptr);
        EXPECT_EQ(delegate.managedObjectModel()->name, "Norvatek");

        // The window's undo manager opens the store: one manager, kept.
        QUndoStack* undo = delegate.windowWillReturnUndoManager(nullptr);
        ASSERT_NE(undo, nullptr);
        EXPECT_EQ(delegate.windowWillReturnUndoManager(nullptr), undo);
        ASSERT_TRUE(fs::is_regular_file(store));
        const std::string written = readFile(store);
        // rfind with position 0 can match at index 0 and nowhere else, so this tests that the text
        // begins with the header.
        EXPECT_EQ(written.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<store model=\"Norvatek\"", 0), 0u);
        EXPECT_NE(written.find("<identifier>" + delegate.persistentStoreCoordinator()->storeIdentifier() +
                               "</identifier>"),
                  std::string::npos);

        // Saving writes the same store whole; quitting with the store open quits (nothing is unsaved).
        fs::remove(store);
        // The file was removed just before, so what is read next was written by this call. Equal
        // text also means that the store kept its identifier and did not draw a new one.
        delegate.saveAction();
        EXPECT_EQ(readFile(store), written);
        EXPECT_EQ(delegate.applicationShouldTerminate(), VozazovStatAppDelegate::TerminateReply::TerminateNow);
        EXPECT_TRUE(alerts().empty());
    }

    // A store file that is not a store is shown, kept, and the application goes on without a store.
    writeFile(store, "<store model=\"Norvatek\">");
    // A new delegate is needed, since the first had already opened its store. The text on disk
    // lacks its closing tag; the two alerts come in order, the file's own error first, then the
    // failed start of the store.
    VozazovStatAppDelegate delegate;
    EXPECT_EQ(delegate.windowWillReturnUndoManager(nullptr), nullptr);
    ASSERT_EQ(alerts().count(), 2u);
    EXPECT_EQ(alerts().alerts()[0].title,
              "The file \"Norvatek.storedata\" couldn't be opened because it isn't in the correct format.");
    EXPECT_EQ(alerts().last().title, "Failed to initialize the store");
    EXPECT_EQ(alerts().last().informativeText, "There was an error building up the data file.");
    EXPECT_EQ(readFile(store), "<store model=\"Norvatek\">");
}

TEST_F(AppDelegateTest, AFileWhereTheStoreFolderShouldBeIsShown) {
    writeFile(root() / "plain-file", "x");
    platform::setApplicationSupportFolder((root() / "plain-file").string());
    VozazovStatAppDelegate delegate;
    EXPECT_EQ(delegate.persistentStoreCoordinator(), nullptr);
    ASSERT_EQ(alerts().count(), 1u);
    EXPECT_EQ(alerts().last().title,
              "Expected a folder to store application data, found a file (" + (root() / "plain-file").string() + ").");
}

TEST_F(AppDelegateTest, EmptyingCachesRemovesItsEntriesAndNothingElse) {
    writeFile(cachesFolder() / "mixture.out", "x");
    writeFile(cachesFolder() / "run" / "deep" / "file.txt", "x");
    writeFile(support() / "TestDataCSV.csv", "kept");
    writeFile(root() / "elsewhere" / "precious.txt", "kept");
    // The link leads out of Caches to a folder holding a file. A clean-up that followed it would
    // delete precious.txt, which is read again below.
    fs::create_directory_symlink(root() / "elsewhere", cachesFolder() / "link");

    VozazovStatAppDelegate delegate;
    delegate.cleanApplicationHomeDirectory();
    EXPECT_TRUE(fs::is_directory(cachesFolder()));
    EXPECT_TRUE(fs::is_empty(cachesFolder()));
    EXPECT_EQ(readFile(support() / "TestDataCSV.csv"), "kept");
    EXPECT_EQ(readFile(root() / "elsewhere" / "precious.txt"), "kept");
    EXPECT_TRUE(alerts().empty());

    fs::remove(cachesFolder());  // a missing folder is made again, silently
    delegate.cleanApplicationHomeDirectory();
    EXPECT_TRUE(fs::is_directory(cachesFolder()));
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(delegate.applicationShouldTerminate(), VozazovStatAppDelegate::TerminateReply::TerminateNow);
}

TEST_F(AppDelegateTest, LinksInCachesAreRemovedNeverFollowedAndCachesAsALinkIsKept) {
    // Launch and quit share this clean-up.
    writeFile(root() / "elsewhere" / "precious.txt", "kept");
    fs::create_directories(cachesFolder() / "run");
    fs::create_directory_symlink(root() / "elsewhere", cachesFolder() / "BayesianFolder");
    // This link lies one level down, inside a real folder, so the recursive removal is tried as
    // well as the removal of direct entries.
    fs::create_directory_symlink(root() / "elsewhere", cachesFolder() / "run" / "inner");
    fs::create_symlink(root() / "elsewhere" / "precious.txt", cachesFolder() / "file-link");
    VozazovStatAppDelegate delegate;
    delegate.cleanApplicationHomeDirectory();
    EXPECT_TRUE(fs::is_empty(cachesFolder()));
    EXPECT_EQ(readFile(root() / "elsewhere" / "precious.txt"), "kept");

    // Caches itself a link the user made: what it holds is emptied, the link and the folder stay.
    fs::remove(cachesFolder());
    writeFile(root() / "real-caches" / "old.out", "x");
    fs::create_directory_symlink(root() / "real-caches", cachesFolder());
    // The reply does not matter here; the call is made for the clean-up that quitting performs.
    delegate.applicationShouldTerminate();
    EXPECT_TRUE(fs::is_symlink(cachesFolder()));
    EXPECT_TRUE(fs::is_empty(root() / "real-caches"));
    EXPECT_EQ(readFile(root() / "elsewhere" / "precious.txt"), "kept");
    EXPECT_TRUE(alerts().empty());
}

// A Caches that is no folder neither ends the launch nor is removed: the launch of the whole window (whose
// sample dataset empties the Bayes models' folder in Caches) says so in one alert, and the session works in
// a fresh folder of its own.
TEST_F(AppDelegateTest, ALaunchWithACachesThatIsNoFolderSaysSoOnceAndWorksElsewhere) {
    // One kind of entry standing where Caches should be: `make` puts it there, and `reason` is the
    // text expected between the alert's brackets.
    struct Case {
        const char* what;
        std::function<void(const fs::path& caches)> make;
        const char* reason;
    };
    // The loop is a link whose relative target is its own name. The ASSERT in the pipe's case
    // leaves its lambda and not the test, so a failed mkfifo is recorded and the launch still
    // runs.
    const Case cases[] = {
        {"a file", [](const fs::path& c) { writeFile(c, "the user's"); }, "it is a file"},
        {"a named pipe", [](const fs::path& c) { ASSERT_EQ(::mkfifo(c.c_str(), 0600), 0); },
         "it is a named pipe"},
        {"a loop of links", [](const fs::path& c) { fs::create_symlink("Caches", c); },
         "it is a loop of links"},
        {"a link to a file",
         [this](const fs::path& c) {
             writeFile(root() / "target.txt", "the user's");
             fs::create_symlink(root() / "target.txt", c);
         },
         "it is a link to a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::setApplicationSupportFolder(support().string());  // a session of its own
        fs::create_directories(support());
        c.make(cachesFolder());
        // symlink_status looks at the entry itself and does not follow it, so a link counts as a
        // link even when it loops. The same reading after the session shows that the entry was not
        // replaced.
        const auto kind = fs::symlink_status(cachesFolder()).type();
        fs::path home;
        {
            VozazovStatAppDelegate delegate;
            MainWindow window;
            window.connectDelegate(delegate);
            addStatisticsWorkspace(window.modulePage(QStringLiteral("statistical_inference")));
            window.show();
            delegate.applicationDidFinishLaunching();
            QCoreApplication::processEvents();
            // The folder is asked for while the session is still running, as the alert must name
            // this very path.
            home = platform::applicationHomeFolder();
            EXPECT_EQ(delegate.applicationShouldTerminate(),
                      VozazovStatAppDelegate::TerminateReply::TerminateNow);
        }
        // Said once (beside the sample dataset's own "Data loaded." of the first launch).
        std::vector<platform::AlertRequest> said;
        // Launching raises other alerts too, so those with this title are picked out before they
        // are counted.
        for (const auto& alert : alerts().alerts())
            if (alert.title == "Application Support File Error") said.push_back(alert);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said.front().informativeText,
                  "\"" + cachesFolder().string() + "\" is not a folder Norvatek can keep its temporary files in (" +
                      c.reason + "). It is left as it is; this session keeps its temporary files in \"" +
                      home.string() + "\" instead.");
        EXPECT_TRUE(fs::is_directory(home));
        EXPECT_NE(home.parent_path(), support());
        EXPECT_EQ(fs::symlink_status(cachesFolder()).type(), kind);
        std::error_code loop;
        // This follows links, so it holds for the plain file and for the link to a file, whose
        // text is then compared. The pipe is passed over, as reading it could block, and the error
        // code keeps the loop from throwing.
        if (fs::is_regular_file(cachesFolder(), loop)) {
            EXPECT_EQ(readFile(cachesFolder()), "the user's");
        }
        // Removing a link leaves its target alone. The place has to be free for the next case, and
        // the alerts empty, because each case expects exactly one of its own.
        fs::remove(cachesFolder());
        alerts().clear();
    }
}

TEST_F(AppDelegateTest, AnExceptionAnActionLetsThroughBecomesAnAlertNotTheEnd) {
    EXPECT_TRUE(runGuardedAction([] { return true; }));
    EXPECT_FALSE(runGuardedAction([]() -> bool { throw std::runtime_error("unclosed double quote"); }));
    EXPECT_FALSE(runGuardedAction([]() -> bool { throw std::bad_alloc(); }));
    // A requested stop also returns false but raises no alert: of the four actions one succeeds
    // and one is stopped, which leaves the 2 alerts counted next.
    EXPECT_FALSE(runGuardedAction([]() -> bool { throw platform::StopRequestedError(); }));
    ASSERT_EQ(alerts().count(), 2u);
    EXPECT_EQ(alerts().alerts()[0].title, "Norvatek Error");
    EXPECT_EQ(alerts().alerts()[0].informativeText, "The action could not be completed: unclosed double quote");
    EXPECT_EQ(alerts().alerts()[1].informativeText, "The action could not be completed: not enough memory");
}

TEST_F(AppDelegateTest, AnEntryThatCannotBeRemovedIsReportedAloneAndTheOthersGo) {
    writeFile(cachesFolder() / "a.tmp", "x");
    writeFile(cachesFolder() / "locked" / "stuck.txt", "x");
    writeFile(cachesFolder() / "z" / "b.tmp", "x");
    if (!makeUnremovable(cachesFolder() / "locked" / "stuck.txt", true)) GTEST_SKIP() << "no immutable files here";

    VozazovStatAppDelegate delegate;
    delegate.cleanApplicationHomeDirectory();
    // The result is noted while the file is still locked, and the lock is lifted before the first
    // ASSERT. A failure that left the test earlier would leave behind a folder that cannot be
    // deleted.
    const bool lockedStays = fs::exists(cachesFolder() / "locked" / "stuck.txt");
    makeUnremovable(cachesFolder() / "locked" / "stuck.txt", false);

    EXPECT_TRUE(lockedStays);
    EXPECT_FALSE(fs::exists(cachesFolder() / "a.tmp"));
    EXPECT_FALSE(fs::exists(cachesFolder() / "z"));
    ASSERT_EQ(alerts().count(), 1u);
    EXPECT_EQ(alerts().last().title, "Norvatek Error");
    const std::string& text = alerts().last().informativeText;
    // The start and the end of the message are compared and the system's error text between them
    // is not, since it depends on how the file was locked. The entry named is "locked", the direct
    // child of Caches, not the file stuck inside it.
    EXPECT_EQ(text.rfind("Unable to clean up temporary files locked from Caches Directory:" +
                             cachesFolder().string() + " \n With error: \n",
                         0),
              0u)
        << text;
    EXPECT_TRUE(text.ends_with("- Try manual cleaning")) << text;
}

TEST_F(AppDelegateTest, URLEncodeStringTurnsBlanksIntoPlusAndEscapesNextStepBytes) {
    // In "100% <sure>" the percent sign becomes %25, the blank +, and the angle brackets %3C and
    // %3E, while / ? = & and # pass unchanged. A character without a code makes the whole result
    // empty of a value, which differs from the empty text that "" gives.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"Norvatek stats", "Norvatek+stats"},
        {"100% <sure>", "100%25+%3Csure%3E"},
        {"a/b?c=d&e#f", "a/b?c=d&e#f"},
        {"caf\u00e9 \u00df", "caf%DD+%FB"},  // NeXTSTEP codes of e-acute and sharp s
        {"\u20ac", std::nullopt},            // the euro sign has no NeXTSTEP code
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(VozazovStatAppDelegate::URLEncodeString(text), expected) << text;
}

TEST_F(AppDelegateTest, StubServicesAnswerNothing) {
    EXPECT_FALSE(VozazovStatAppDelegate::initializeSector(std::string("AAPL")).has_value());
    EXPECT_FALSE(VozazovStatAppDelegate::initializeYahooStock(std::string("AAPL")).has_value());
    EXPECT_FALSE(VozazovStatAppDelegate::initializeHistory(std::string("AAPL"), true).has_value());
    EXPECT_FALSE(VozazovStatAppDelegate::returnOtherModelData().has_value());
    EXPECT_FALSE(VozazovStatAppDelegate::getSegmentData({}).has_value());

    VozazovStatAppDelegate delegate;
    // The order matters: the title is empty until displayName() has been called, and holds the
    // name afterwards.
    EXPECT_TRUE(delegate.title().isEmpty());
    EXPECT_EQ(delegate.displayName(), QStringLiteral("Norvatek"));
    EXPECT_EQ(delegate.title(), QStringLiteral("Norvatek"));
    VozazovStatAppDelegate::DocumentError error;
    EXPECT_FALSE(delegate.dataOfType(QStringLiteral("csv"), &error));
    EXPECT_EQ(error.code, -4);
    // A null error pointer is accepted here, and reading reports success even for empty data.
    EXPECT_TRUE(delegate.readFromData({}, QStringLiteral("csv"), nullptr));
    EXPECT_EQ(delegate.applicationFilesDirectory().toLocalFile().toStdString(), support().string());
}

TEST_F(AppDelegateTest, AuxiliaryWindowsAreMadeOnceAndKeepTheirTitles) {
    VozazovStatAppDelegate delegate;
    EXPECT_EQ(delegate.visualizationController(), nullptr);
    delegate.showVisualizationPanel();
    AuxiliaryWindowController* viewer = delegate.visualizationController();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->window()->isVisible());
    EXPECT_EQ(viewer->window()->windowTitle(), QStringLiteral("Sentiment Anaysis Visualization"));

    // Retitling and closing the window first shows that the second call brings back the same
    // controller, makes its window visible and sets the title again.
    viewer->window()->setWindowTitle(QStringLiteral("changed"));
    viewer->window()->close();
    delegate.showVisualizationPanel();
    EXPECT_EQ(delegate.visualizationController(), viewer);  // the same window again
    EXPECT_TRUE(viewer->window()->isVisible());
    EXPECT_EQ(viewer->window()->windowTitle(), QStringLiteral("Sentiment Anaysis Visualization"));

    delegate.showBayesNetVisualizationPanel();
    EXPECT_EQ(delegate.bayesVisualizationController()->window()->windowTitle(),
              QStringLiteral("Bayes Network Visualization"));
    EXPECT_TRUE(alerts().empty());
}

TEST_F(AppDelegateTest, AModuleRegisteredWindowIsTheOneShown) {
    // The widget is a member, so it lives and dies with its controller; window() lends a pointer
    // that its caller must not delete.
    struct Controller : AuxiliaryWindowController {
        QWidget widget;
        QWidget* window() override { return &widget; }
    };
    int made = 0;
    // The factory holds a reference to the local counter, so it must not stay registered after
    // this test.
    setAuxiliaryWindowFactory(AuxiliaryWindow::DataView, [&made] {
        ++made;
        return std::make_unique<Controller>();
    });
    VozazovStatAppDelegate delegate;
    delegate.showDataViewPanel();
    delegate.showDataViewPanel();
    // An empty factory takes the registration back. It was made through a free function and not
    // through the delegate, so it would otherwise outlive the delegate and the counter it refers
    // to.
    setAuxiliaryWindowFactory(AuxiliaryWindow::DataView, {});
    // Two calls to show the panel, one controller made: the second call reuses the first one's.
    EXPECT_EQ(made, 1);
    // The type is local to this test, so the cast succeeds only for a controller that the
    // registered factory made.
    ASSERT_NE(dynamic_cast<Controller*>(delegate.dataViewController()), nullptr);
    EXPECT_TRUE(delegate.dataViewController()->window()->isVisible());
}
