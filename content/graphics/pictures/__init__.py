"""The game's pictures as drawing code; see ../README.md."""
