// The resource library's files are compiled in by Qt's resource compiler; this unit only gives the
// library a source of its own.
namespace mnemora_resources {
int anchor() {
    return 0;
}
} // namespace mnemora_resources
