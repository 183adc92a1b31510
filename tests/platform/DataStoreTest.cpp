// The application's XML data store: the model file, a store made on first use and read back, saves written
// whole, and store files that are refused without being touched.

#include "data/TempFolder.h"
#include "platform/DataStore.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>

using namespace norvatek::platform;
using norvatek::testing::TempFolder;

TEST(DataStore, TheApplicationsModelHasNoEntity) {
    const auto path = resourcePath("Norvatek", "momd");
    // A missing resource must stop the test here, since path is dereferenced next.
    ASSERT_TRUE(path);
    const auto model = ManagedObjectModel::fromFile(*path);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->name, "Norvatek");
    EXPECT_TRUE(model->entities.empty());
    TempFolder folder;
    std::string reason;
    // The tag is not closed, so the file does not parse. The reason comes back through an optional
    // pointer, which the call above leaves out.
    EXPECT_FALSE(ManagedObjectModel::fromFile(folder.write("bad.momd", "<model"), &reason));
    EXPECT_FALSE(reason.empty());
}

TEST(DataStore, AStoreIsMadeOnFirstUseReadBackAndSavedWhole) {
    TempFolder folder;
    const std::string path = folder.path("Norvatek.storedata");
    const ManagedObjectModel model{"Norvatek", 1, {}};
    auto coordinator = std::make_shared<PersistentStoreCoordinator>(model);
    // addXMLStore returns an error or nothing, so false means success. No file exists at the path
    // yet, which makes this the call that creates one.
    ASSERT_FALSE(coordinator->addXMLStore(path));
    // A well-formed XML document naming the model, with the store's identifier.
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(path.c_str()));
    EXPECT_STREQ(document.child("store").attribute("model").as_string(), "Norvatek");
    // pugixml gives an empty string for a missing child, so a store without an identifier fails
    // the length check below.
    const std::string identifier = document.child("store").child_value("identifier");
    EXPECT_EQ(identifier.size(), 32u);
    EXPECT_EQ(identifier, coordinator->storeIdentifier());

    // Opened again, the store keeps its identifier; a save writes the same document whole.
    const std::string first = TempFolder::read(path);
    // A second coordinator shares nothing with the first but the model and the path, so a matching
    // identifier must have come from the file.
    auto again = std::make_shared<PersistentStoreCoordinator>(model);
    ASSERT_FALSE(again->addXMLStore(path));
    EXPECT_EQ(again->storeIdentifier(), identifier);
    ManagedObjectContext context(again);
    EXPECT_TRUE(context.commitEditing());
    EXPECT_FALSE(context.hasChanges());
    ASSERT_FALSE(context.save());
    // The text in first was read before the store was reopened, so this catches a change made by
    // opening as well as one made by saving.
    EXPECT_EQ(TempFolder::read(path), first);
    for (const auto& entry : std::filesystem::directory_iterator(folder.path("")))
        EXPECT_EQ(entry.path().filename(), "Norvatek.storedata") << "no temporary file is left";
}

TEST(DataStore, StoreFilesThatAreNotStoresOfTheModelAreRefusedAndLeftAlone) {
    TempFolder folder;
    const ManagedObjectModel model{"Norvatek", 1, {}};
    struct Case {
        const char* what;
        std::string text;
    };
    // The first text is a store of the right model that lacks only its closing tag; the others
    // parse but fail on root, model name or identifier. Each case overwrites the same path.
    for (const Case& k : {Case{"not well formed", "<store model=\"Norvatek\"><identifier>1</identifier>"},
                          Case{"not a store", "<?xml version=\"1.0\"?><table/>"},
                          Case{"another model", "<store model=\"Other\"><identifier>1</identifier></store>"},
                          Case{"no identifier", "<store model=\"Norvatek\"/>"}}) {
        SCOPED_TRACE(k.what);
        const std::string path = folder.write("Norvatek.storedata", k.text);
        PersistentStoreCoordinator coordinator(model);
        const auto error = coordinator.addXMLStore(path);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, 259);
        EXPECT_EQ(error->description,
                  "The file \"Norvatek.storedata\" couldn't be opened because it isn't in the correct format.");
        EXPECT_FALSE(coordinator.hasStore());
        // A refused file must not be treated like a missing one, or a fresh store would replace
        // the user's data.
        EXPECT_EQ(TempFolder::read(path), k.text);
    }
    // A store that cannot be written: an error, and no store.
    PersistentStoreCoordinator coordinator(model);
    // The parent folders do not exist. Failing to write has its own code, 513, against 259 for a
    // file in the wrong format.
    const auto error = coordinator.addXMLStore(folder.path("missing/folder/Norvatek.storedata"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 513);
    EXPECT_FALSE(coordinator.hasStore());
}
