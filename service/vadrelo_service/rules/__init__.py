"""Rules a technician applies to a diagnostics document, one module per area."""
