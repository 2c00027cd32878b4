# The card generator of tools/seed_cards fills the card databases of the list-copy tests.
set(TEST_LIBS mnemora_seedcards)
