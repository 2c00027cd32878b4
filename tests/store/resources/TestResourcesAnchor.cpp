// Gives the store tests' resource library a source of its own.
namespace store_test_resources {
int anchor() {
    return 0;
}
} // namespace store_test_resources
