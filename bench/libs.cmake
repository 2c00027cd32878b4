# Extra libraries for the benchmarks: the card generator of tools/seed_cards.
list(APPEND BENCH_LIBS mnemora_seedcards)
# The JPEG encoder's benchmark.
list(APPEND BENCH_LIBS mnemora_editor)
# The lists' benchmark.
list(APPEND BENCH_LIBS mnemora_browse)
# The main window's list with its has-work marks.
list(APPEND BENCH_LIBS mnemora_shell)
# The subtitle benchmark.
list(APPEND BENCH_LIBS mnemora_media)
# The package benchmark.
list(APPEND BENCH_LIBS mnemora_packages)
# The study screen's step.
list(APPEND BENCH_LIBS mnemora_study)
