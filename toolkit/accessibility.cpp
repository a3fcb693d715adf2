// Accessibility of our controls for screen readers.
