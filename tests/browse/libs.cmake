# The card generator of tools/seed_cards fills the card databases of the list-copy tests; the browser
# tests show backs in the real viewer and open cards in the real card window.
set(TEST_LIBS mnemora_seedcards mnemora_study)
