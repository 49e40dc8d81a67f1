// What the uninstall registry and the Store package repository say about installed
// programs: updates to leave out, package full names, runtime frameworks.
#pragma once

#include <string>
#include <string_view>

namespace vadrelo::parse {

// An update, hotfix or service pack rather than a program: it names a parent, carries an
// update release type, or its key or a "(KB…" in its display name names a KB article.
bool IsUpdateEntry(std::string_view subkey, std::string_view displayName, std::string_view releaseType,
                   std::string_view parentKeyName);

// The five underscore-separated parts of a package full name.
struct PackageName {
    std::string Name;
    std::string Version;
    std::string Architecture;
    std::string ResourceID;
    std::string PublisherID;
};

// Exactly five parts with a non-empty name and version, else false.
bool PackageFullName(std::string_view fullName, PackageName& out);

// Runtime frameworks, codecs and store plumbing that are never shown as programs.
bool IsStoreFramework(std::string_view packageName);

// The last dotted part of a package name ("Microsoft.WindowsCalculator" gives
// "WindowsCalculator"), or the whole name when nothing follows a last dot.
std::string StoreDisplayName(std::string_view packageName);

}  // namespace vadrelo::parse
