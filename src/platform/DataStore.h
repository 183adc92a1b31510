#pragma once
// The application's XML data store: a data model read from a model file, a coordinator that opens the
// store file for that model, and a context through which the store is saved. The store holds no entity;
// its file is a well-formed XML document naming the model and carrying the store's identifier, and it is
// always written whole (a temporary file beside it, then a rename).

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek::platform {

// A failure of the store, as the application presents it: domain and code, a description and a reason.
struct StoreError {
    std::string domain;
    long code = 0;
    std::string description;
    std::string failureReason;
};

// The model of a store: its name and the names of its entities.
struct ManagedObjectModel {
    std::string name;
    long version = 1;
    std::vector<std::string> entities;

    // Reads a model file (<model name="..." version="..."> with <entity name="..."/> children); nothing,
    // with the reason, when it is missing or not such a document.
    static std::optional<ManagedObjectModel> fromFile(const std::string& path, std::string* reason = nullptr);
};

class PersistentStoreCoordinator {
public:
    explicit PersistentStoreCoordinator(ManagedObjectModel model) : m_model(std::move(model)) {}

    // Adds the XML store at `path`. An existing file must be a well-formed store of this model (it is read,
    // never replaced); a missing one is created with a new identifier. An error, and no store, otherwise.
    std::optional<StoreError> addXMLStore(const std::string& path);
    bool hasStore() const { return !m_path.empty(); }
    const std::string& storePath() const { return m_path; }
    const std::string& storeIdentifier() const { return m_identifier; }
    const ManagedObjectModel& model() const { return m_model; }

    // The store's document as it is written.
    std::string documentText() const;
    // Writes the store whole; an error when it cannot be written (the file on disk is then as it was).
    std::optional<StoreError> writeStore() const;

private:
    ManagedObjectModel m_model;
    std::string m_path;
    std::string m_identifier;
};

class ManagedObjectContext {
public:
    explicit ManagedObjectContext(std::shared_ptr<PersistentStoreCoordinator> coordinator)
        : m_coordinator(std::move(coordinator)) {}

    const std::shared_ptr<PersistentStoreCoordinator>& persistentStoreCoordinator() const { return m_coordinator; }
    // Nothing is ever edited in a context of this application: committing always succeeds.
    bool commitEditing() { return true; }
    bool hasChanges() const { return false; }
    // Writes the store whole; the error when it cannot be written.
    std::optional<StoreError> save();

private:
    std::shared_ptr<PersistentStoreCoordinator> m_coordinator;
};

}  // namespace norvatek::platform
