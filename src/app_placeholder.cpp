namespace velkin { void AppLibraryAnchor() {} }
