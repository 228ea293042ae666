/*
 * Finds the manifest built into the running test executable and checks two attributes of its
 * requestedExecutionLevel element by plain text search, without an XML parser.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// Gives the text between the quotes after name=", so level="x" yields x. The "(missing)" result
// makes a failed check tell an absent attribute from an empty one.
std::string attribute(const std::string& element, const std::string& name)
{
    const std::string opening = name + "=\"";
    const std::size_t start = element.find(opening);
    if (start == std::string::npos) return "(missing)";
    const std::size_t valueStart = start + opening.size();
    return element.substr(valueStart, element.find('"', valueStart) - valueStart);
}

// The manifest the system reads before the program starts: it asks for the
// highest rights the user has, without access to other programs' windows.
TEST(ProgramManifestTest, AsksForTheHighestRightsTheUserHas)
{
    const HMODULE module = GetModuleHandleA(nullptr);
    const HRSRC resource = FindResourceA(module, CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST);
    ASSERT_NE(resource, nullptr) << "no manifest for the process";
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, resource)));
    // Resource data has no terminating null to rely on, so the length comes from the resource
    // itself.
    const std::string manifest(bytes, SizeofResource(module, resource));

    const std::size_t start = manifest.find("<requestedExecutionLevel ");
    ASSERT_NE(start, std::string::npos) << manifest;
    ASSERT_EQ(manifest.find("<requestedExecutionLevel ", start + 1), std::string::npos) << "asked twice";
    const std::string element = manifest.substr(start, manifest.find('>', start) - start);
    EXPECT_EQ(attribute(element, "level"), "highestAvailable");
    EXPECT_EQ(attribute(element, "uiAccess"), "false");
}

} // namespace
